#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "plot/curve_plot.hpp"
#include "runtime/whole_file.hpp"

// mphi-plot: draws the moment-curvature curve of a finished mphi run. Reads "output.txt"
// and "mom_curv.txt" (and "input_2.txt" for the axial load in the title) in the working
// directory and writes "mom_curv.svg" there. A problem is one line on standard error and
// exit status 1, with nothing written.
namespace {

constexpr const char* picture_name = "mom_curv.svg";

constexpr const char* help_text =
    "Usage: mphi-plot            (in the folder of a finished mphi run)\n"
    "Draws the moment-curvature curve of the run as mom_curv.svg: the 13 points of\n"
    "mom_curv.txt, curvature in 10^-6/mm (or the power of ten the curve needs) against\n"
    "moment in kN m, with the cracking and yield points of output.txt marked and the\n"
    "axial load of input_2.txt in the title. A missing or malformed result file gives one\n"
    "line on standard error and exit status 1; nothing is written then.\n";

struct file_read {
    std::optional<std::string> bytes;
    std::string error;  // what the system said when bytes is empty
};

file_read read_whole_file(const char* name) {
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {std::nullopt, std::strerror(errno)};
    std::string bytes;
    char block[4096];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return {std::nullopt, std::strerror(error)};
        }
        if (got == 0) break;
        bytes.append(block, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return {bytes, ""};
}

// Writes the picture as a whole file (runtime/whole_file.hpp), so that the folder holds
// either the old picture or the whole new one. Gives what went wrong, if anything.
std::optional<std::string> write_picture(std::string_view svg) {
    const auto failure = mphi::write_whole_file(picture_name, svg);
    if (!failure) return std::nullopt;
    const char* what = "cannot write it";
    switch (failure->at) {
        case mphi::whole_file_failure::step::create: what = "cannot create a file in this folder"; break;
        case mphi::whole_file_failure::step::write: what = "cannot write it"; break;
        case mphi::whole_file_failure::step::put_in_place: what = "cannot put it in place"; break;
    }
    return std::string(what) + ": " + std::strerror(failure->error);
}

int fail(const std::string& message) {
    std::fprintf(stderr, "mphi-plot: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        const std::string_view argument = argv[1];
        if (argc == 2 && (argument == "--help" || argument == "-h")) {
            std::fputs(help_text, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        return fail("unknown argument \"" + std::string(argument) +
                    "\"; mphi-plot takes none (see mphi-plot --help)");
    }

    const file_read output = read_whole_file("output.txt");
    if (!output.bytes) {
        return fail("cannot read output.txt (" + output.error + "); run mphi in this folder first");
    }
    const file_read mom_curv = read_whole_file("mom_curv.txt");
    if (!mom_curv.bytes) {
        return fail("cannot read mom_curv.txt (" + mom_curv.error +
                    "); run mphi in this folder first");
    }
    mphi::curve_reading curve = mphi::read_curve(*output.bytes, *mom_curv.bytes);
    if (!curve.data) return fail(curve.problem);

    // The title names the axial load only when the input can be read as the analysis reads it.
    const file_read input = read_whole_file("input_2.txt");
    if (input.bytes) curve.data->axial_load = mphi::axial_load_from_input(*input.bytes);

    if (auto problem = write_picture(mphi::curve_svg(*curve.data))) {
        return fail(std::string(picture_name) + ": " + *problem);
    }
    return 0;
}
