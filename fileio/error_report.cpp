#include "fileio/error_report.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "fileio/interrupts.hpp"
#include "fileio/text_file.hpp"

namespace mphi {
namespace {

class report_writer {
public:
    explicit report_writer(report_bytes& out) : out_(out) {}
    void put(std::string_view text) {
        for (char ch : text) {
            if (out_.size < out_.bytes.size()) out_.bytes[out_.size++] = ch;
        }
    }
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

void write_to_standard_error(std::string_view text) {
    // When nobody reads standard error any more (a pipe whose reader is gone), the write
    // must fail rather than end the process by SIGPIPE before the files are closed.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    while (!text.empty()) {
        ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void report_close_failure(const file_fault& fault) {
    write_to_standard_error(
        report_text('F', fault.number, "CLOSE", fault.file_name, fault.message).text());
}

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

void runtime_error_report(char letter, int number, std::string_view operation,
                          std::string_view file_name, std::string_view message) {
    // A signal from here on waits until the report is written and the files are closed.
    defer_interrupts();
    write_to_standard_error(report_text(letter, number, operation, file_name, message).text());
    end_run(1);
}

void end_run(int status) {
    defer_interrupts();
    if (auto fault = close_all_files()) {
        report_close_failure(*fault);
        status = 1;
    }
    end_if_interrupted();
    std::_Exit(status);
}

}  // namespace mphi
