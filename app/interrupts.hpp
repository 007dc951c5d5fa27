#pragma once

#include <atomic>

namespace mphi {

// SIGINT, SIGTERM and SIGHUP (a Ctrl-C, a batch system's kill, a closed terminal) end a run
// as an error stop does: what was computed goes to its files, the files are closed, a
// one-line notice goes to standard error, and the signal is raised again with its default
// action, so that the parent sees how the run ended.

// Installs the handlers; a signal that the run inherited as ignored (nohup, a background
// job's Ctrl-C) stays ignored. Until defer_interrupts a signal ends the run at once, for
// nothing has been computed yet: the run may be waiting for the folder's lock or for a
// pipe's writer, and no record is held back.
void install_interrupt_handlers();

// From here on a signal only sets interrupt_requested and is remembered; the run ends by
// it in end_if_interrupted, after its files are closed.
void defer_interrupts();

// Set by a signal after defer_interrupts: the analysis's cancel flag.
const std::atomic<bool>& interrupt_requested();

// After a signal: writes the notice and ends the process by that signal. Returns when no
// signal came.
void end_if_interrupted();

}  // namespace mphi
