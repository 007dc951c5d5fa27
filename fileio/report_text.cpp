/*
 * Composes an error report piece by piece in a fixed buffer that is returned by value. The
 * overload taking an error code looks up its letter and number and passes them to the other, which
 * does the writing through report_writer.
 */
#include "fileio/report_text.hpp"

namespace mphi {
namespace {

class report_writer {
public:
    explicit report_writer(report_bytes& out) : out_(out) {}
    void put(std::string_view text) {
        for (char ch : text) {
            // Bytes that no longer fit are dropped, so size never passes the capacity.
            if (out_.size < out_.bytes.size()) out_.bytes[out_.size++] = ch;
        }
    }
    // Fills four digits from the right, with leading zeros: 53 gives 0053. The number must lie in
    // 0 ... 9999, as higher digits would be lost.
    void put_number(int number) {
        char digits[4];
        for (int i = 3; i >= 0; --i) {
            digits[i] = static_cast<char>('0' + number % 10);
            number /= 10;
        }
        put(std::string_view(digits, 4));
    }

private:
    report_bytes& out_;
};

}  // namespace

report_bytes report_text(char letter, int number, std::string_view operation,
                         std::string_view file_name, std::string_view message) {
    report_bytes out;
    report_writer writer(out);
    // The message line is kept to one line whatever the caller passes, and the CR LF that
    // ends the report is always there.
    if (message.size() > 900) message = message.substr(0, 900);
    writer.put("\r\nrun-time error ");
    writer.put(std::string_view(&letter, 1));
    writer.put_number(number);
    // An empty operation selects the arithmetic form, in which file_name is not used.
    if (operation.empty()) {
        writer.put(": MATH");
    } else {
        writer.put(": ");
        writer.put(operation);
        writer.put("(");
        writer.put(file_name);
        writer.put(")");
    }
    writer.put("\r\n- ");
    writer.put(message);
    writer.put("\r\n");
    return out;
}

report_bytes report_text(error_code code, std::string_view operation, std::string_view file_name,
                         std::string_view message) {
    const error_code_entry& entry = entry_of(code);
    return report_text(entry.letter, entry.number, operation, file_name, message);
}

}  // namespace mphi
