#include "app/error_report.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "app/interrupts.hpp"
#include "app/program_files.hpp"
#include "fileio/report_text.hpp"

namespace mphi {
namespace {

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
        report_text(fault.code, "CLOSE", fault.file_name, fault.message).text());
}

}  // namespace

void runtime_error_report(error_code code, std::string_view operation,
                          std::string_view file_name, std::string_view message) {
    // A signal from here on waits until the report is written and the files are closed.
    defer_interrupts();
    write_to_standard_error(report_text(code, operation, file_name, message).text());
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
