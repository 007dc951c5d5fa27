/*
 * Holds the one table that ties an error code to its letter, number, operation, name and
 * description, and builds the error values from it. Lookups by code index the table directly,
 * which the compile-time check on its order makes possible; lookups by letter and number or by
 * text walk through it. The make_error function takes the operation from the table, and the two
 * functions for refused input add their message and the name of the field or setting.
 */
#include "mphi/error_codes.hpp"

#include <array>
#include <cmath>
#include <cstddef>

#include "mphi/mphi.hpp"

namespace mphi {
namespace {

using code = error_code;

// The position of an entry is its enumerator's value, so a new code goes to the same place here as
// in the enum. The number alone does not identify an entry: 6101 and 6103 occur with both F and M.
// The last entry has letter 0 because a cancellation has no program code.
constexpr std::array<error_code_entry, n_error_codes> table{{
    {code::repeat_count_too_large, 'F', 6100, "READ", "repeat_count_too_large",
     "a repeat count beyond the 32-bit range"},
    {code::repeat_count_not_whole, 'F', 6101, "READ", "repeat_count_not_whole",
     "a repeat count that is not a whole number"},
    {code::number_out_of_range, 'F', 6102, "READ", "number_out_of_range",
     "a number beyond the range of a double"},
    {code::not_a_number, 'F', 6103, "READ", "not_a_number",
     "a value that is not a number (or a byte-order mark before the first value)"},
    {code::read_failed, 'F', 6500, "READ", "read_failed", "the system could not read the input file"},
    {code::input_ends_early, 'F', 6501, "READ", "input_ends_early",
     "the file ends where a value is expected (an empty line after the last number)"},
    {code::repeat_count_zero, 'F', 6502, "READ", "repeat_count_zero", "a repeat count of zero"},
    {code::repeat_count_repeated, 'F', 6503, "READ", "repeat_count_repeated",
     "two repeat counts in one value"},
    {code::text_for_a_number, 'F', 6504, "READ", "text_for_a_number",
     "quoted text or a parenthesis where a number is expected"},
    {code::too_many_numbers, 'F', 6600, "READ", "too_many_numbers",
     "more than 20 numbers in the input file"},
    {code::bar_row_count, 'F', 6601, "READ", "bar_row_count", "a number of bar rows outside 1 to 10"},
    {code::open_failed, 'F', 6400, "OPEN", "open_failed", "a file cannot be opened (another cause)"},
    {code::file_name_invalid, 'F', 6412, "OPEN", "file_name_invalid",
     "the system rejects the file name as invalid"},
    {code::access_refused, 'F', 6414, "OPEN", "access_refused",
     "access refused for reading and writing, for reading and for writing (or a folder of that name)"},
    {code::created_meanwhile, 'F', 6415, "OPEN", "created_meanwhile",
     "the file was created by someone else while it was being created"},
    {code::path_missing, 'F', 6416, "OPEN", "path_missing", "the file's folder does not exist"},
    {code::too_many_open_files, 'F', 6417, "OPEN", "too_many_open_files", "too many open files"},
    {code::write_refused, 'F', 6421, "WRITE", "write_refused",
     "the system refuses to write a result file"},
    {code::disk_full, 'F', 6422, "WRITE", "disk_full",
     "no space left on the disk (or beyond the process's file-size limit)"},
    {code::not_finite, 'F', 6700, "INPUT", "not_finite",
     "a value of the section that is not a finite number (NaN or an infinity), naming its field"},
    {code::setting_refused, 'F', 6701, "SETTING", "setting_refused",
     "a setting of the analysis refused, naming the setting and why"},
    {code::invalid_operation, 'M', 6101, "", "invalid_operation",
     "an invalid operation in the computation (0/0, inf - inf, ...)"},
    {code::divide_by_zero, 'M', 6103, "", "divide_by_zero", "a division by zero in the computation"},
    {code::overflow, 'M', 6104, "", "overflow", "a result beyond the range of a double"},
    {code::power_domain, 'M', 6201, "", "power_domain",
     "a power of a negative number with an exponent that is not whole (fc below 8 MPa)"},
    {code::power_singularity, 'M', 6202, "", "power_singularity",
     "a power of zero with a negative exponent"},
    {code::power_overflow, 'M', 6203, "", "power_overflow", "a power beyond the range of a double"},
    {code::no_equilibrium, 'M', 6300, "", "no_equilibrium",
     "no equilibrium: a search could not balance the axial load"},
    {code::no_yield_point, 'M', 6301, "", "no_yield_point",
     "no yield point at positive curvature: the axial load alone takes the section past first "
     "yield"},
    {code::cancelled, 0, 0, "", "cancelled", "the caller cancelled the analysis"},
}};

// Compares each entry's enumerator with its index while compiling. A forgotten entry is caught
// too: the array fills up with zeroed entries, whose code no longer equals their index.
constexpr bool in_enum_order() {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (static_cast<std::size_t>(table[i].code) != i) return false;
    }
    return true;
}
// The second condition keeps cancelled last, so new codes are inserted before it.
static_assert(in_enum_order() && table.back().code == code::cancelled);

}  // namespace

const std::array<error_code_entry, n_error_codes>& error_code_table() { return table; }

// Indexes without a range test; the argument must be a declared enumerator.
const error_code_entry& entry_of(error_code c) { return table[static_cast<std::size_t>(c)]; }

std::string code_text(error_code c) {
    const error_code_entry& e = entry_of(c);
    if (e.letter == 0) return {};
    // The letter is joined to a string, so M and 6300 give M6300, with no arithmetic on the
    // character.
    return e.letter + std::to_string(e.number);
}

std::optional<error_code> error_code_of(char letter, int number) {
    for (const error_code_entry& e : table) {
        // Without the test of the letter, the pair 0 and 0 would find the cancelled entry.
        if (e.letter == letter && e.number == number && e.letter != 0) return e.code;
    }
    return std::nullopt;
}

std::optional<error_code> error_code_of_text(std::string_view text) {
    for (const error_code_entry& e : table) {
        // Compares the whole text, case included, so m6300 finds nothing. The test of the letter
        // keeps an empty text from matching cancelled, whose code text is empty.
        if (e.letter != 0 && code_text(e.code) == text) return e.code;
    }
    return std::nullopt;
}

char analysis_error::letter() const { return entry_of(code).letter; }
int analysis_error::number() const { return entry_of(code).number; }
// The qualifier is needed: unqualified, the name would find this member, which takes no argument.
std::string analysis_error::code_text() const { return mphi::code_text(code); }

// The message comes before the file name in the parameters but after it in the error, so the order
// of the braces matters.
analysis_error make_error(error_code c, std::string message, std::string file_name) {
    return {c, std::string(entry_of(c).operation), std::move(file_name), std::move(message)};
}

analysis_error not_finite_error(std::string_view field, double value) {
    // NaN is tested first because NaN > 0 is false and would be reported as -infinity. The value
    // is expected to be non-finite; a finite one would be named an infinity.
    const char* what = std::isnan(value) ? "NaN" : value > 0 ? "+infinity" : "-infinity";
    // The field's name also goes into the file name slot, so a caller can read it without parsing
    // the message.
    return make_error(error_code::not_finite,
                      std::string(field) + " is " + what + "; it must be a finite number",
                      std::string(field));
}

analysis_error refused_setting(std::string_view setting, std::string_view reason) {
    // As with a non-finite field, the slot of the file name carries the name of the setting.
    return make_error(error_code::setting_refused, std::string(setting) + ": " + std::string(reason),
                      std::string(setting));
}

}  // namespace mphi
