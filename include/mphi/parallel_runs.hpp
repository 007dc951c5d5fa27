#pragma once

// Many independent pieces of work (analyses of sections, loads of a diagram) shared out over
// worker threads, with the calling thread free to report progress and to stop the run.

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace mphi {

struct parallel_options {
    // Worker threads; 0: one per core (std::thread::hardware_concurrency, at least 1). Never
    // more than there are pieces of work.
    unsigned threads = 0;
    // Read before each piece is taken: once set, no further piece starts.
    const std::atomic<bool>* cancel = nullptr;
    // Called on the calling thread about every tenth of a second while the workers run,
    // with the number of pieces done; false stops the run as the cancel flag does. Nothing:
    // the calling thread only waits.
    std::function<bool(std::size_t done)> progress;
};

struct parallel_outcome {
    std::size_t done = 0;  // pieces finished
    bool stopped = false;  // by the cancel flag or by progress returning false
    // The system refused a thread: every thread started has finished (or ran its share)
    // before the call returned, and `why` says what the system answered. The pieces the
    // started threads took are done; none was run twice.
    std::optional<std::string> no_thread;
};

// Runs job(i) once for each i in [0, n), in any order, on the worker threads (on the calling
// thread itself when one worker is asked for and there is no progress to report). job must be safe to call from several
// threads at once for different i. An exception thrown by job stops the run and is thrown
// again from this call once every worker has finished. Every thread started is joined
// before the call returns, on every path.
parallel_outcome run_in_parallel(std::size_t n, const std::function<void(std::size_t)>& job,
                                 const parallel_options& options);

// The number of workers run_in_parallel uses for n pieces.
unsigned worker_count(std::size_t n, unsigned threads);

}  // namespace mphi
