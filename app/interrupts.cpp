#include "app/interrupts.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace mphi {
namespace {

// The handler may only use lock-free atomics.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

std::atomic<bool> requested{false};
std::atomic<int> caught_signal{0};
std::atomic<bool> deferred{false};

constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP};

const char* signal_name(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "a signal";
    }
}

// The notice in one write, composed without allocation: the handler writes it too.
void write_notice(int signal, const char* what_is_left) {
    char line[160];
    std::size_t size = 0;
    for (const char* part : {"mphi: interrupted by ", signal_name(signal), "; ", what_is_left,
                             "\r\n"}) {
        const std::size_t length = std::strlen(part);
        std::memcpy(line + size, part, length);
        size += length;
    }
    // A standard error whose reader is gone must not end the run by SIGPIPE instead.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    const char* next = line;
    while (size > 0) {
        const ssize_t written = ::write(STDERR_FILENO, next, size);
        if (written <= 0) return;
        next += written;
        size -= static_cast<std::size_t>(written);
    }
}

[[noreturn]] void end_by_signal(int signal) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal, &default_action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);  // not reached: the default action of each of them ends the process
}

void on_signal(int signal) {
    if (!deferred.load()) {
        write_notice(signal, "nothing was computed and no record was written");
        end_by_signal(signal);
    }
    int none = 0;
    caught_signal.compare_exchange_strong(none, signal);
    requested.store(true);
}

}  // namespace

void install_interrupt_handlers() {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // One handler at a time; a write to a slow pipe goes on after a signal.
    for (int signal : handled_signals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (int signal : handled_signals) {
        struct sigaction inherited {};
        if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

void defer_interrupts() { deferred.store(true); }

const std::atomic<bool>& interrupt_requested() { return requested; }

void end_if_interrupted() {
    if (const int signal = caught_signal.load()) {
        write_notice(signal, "the records written so far are kept");
        end_by_signal(signal);
    }
}

}  // namespace mphi
