/*
 * Runs job(0) to job(n - 1) on threads that draw indices from one atomic counter, while the
 * calling thread waits and reports progress. The mutex guards done, workers_running and failure
 * once threads run; setting stop ends the drawing of indices, but jobs already begun run to their
 * end. After the join the first exception caught is rethrown.
 */
#include "mphi/parallel_runs.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace mphi {

// Zero threads means as many as the hardware reports, which may itself be 0 and then counts as 1.
// Eight threads for three jobs become 3.
unsigned worker_count(std::size_t n, unsigned threads) {
    unsigned wanted = threads != 0 ? threads : std::max(1u, std::thread::hardware_concurrency());
    if (n < wanted) wanted = static_cast<unsigned>(n);
    return std::max(1u, wanted);
}

parallel_outcome run_in_parallel(std::size_t n, const std::function<void(std::size_t)>& job,
                                 const parallel_options& options) {
    parallel_outcome outcome;
    if (n == 0) return outcome;

    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable finished_one;
    std::size_t done = 0;
    std::size_t workers_running = 0;
    std::exception_ptr failure;

    auto cancelled = [&] {
        return stop.load() ||
               (options.cancel != nullptr && options.cancel->load(std::memory_order_relaxed));
    };
    auto work = [&] {
        // Cancellation is tested before an index is drawn, so no index is taken and then dropped.
        for (std::size_t i; !cancelled() && (i = next++) < n;) {
            try {
                job(i);
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!failure) failure = std::current_exception();
                stop = true;
            }
            const std::lock_guard lock(mutex);
            // A job that threw counts as done too.
            ++done;
            finished_one.notify_one();
        }
        const std::lock_guard lock(mutex);
        --workers_running;
        finished_one.notify_one();
    };

    const unsigned n_workers = worker_count(n, options.threads);
    std::vector<std::thread> pool;
    // With a progress report to give, the calling thread stays free for it.
    if (n_workers > 1 || options.progress) {
        try {
            pool.reserve(n_workers);
            for (unsigned t = 0; t < n_workers; ++t) {
                {
                    const std::lock_guard lock(mutex);
                    // Counted before the thread starts: otherwise a quick worker could decrement
                    // the count below zero, or the wait below could end too early.
                    ++workers_running;
                }
                try {
                    pool.emplace_back(work);
                } catch (...) {
                    const std::lock_guard lock(mutex);
                    --workers_running;
                    throw;
                }
            }
        } catch (const std::system_error& e) {
            outcome.no_thread = e.what();
        } catch (const std::bad_alloc&) {
            outcome.no_thread = "no memory for a thread";
        }
        // Threads already started must still be waited for and joined, as destroying a joinable
        // std::thread ends the program.
        if (outcome.no_thread) stop = true;
    } else {
        // One worker and nothing to report: the calling thread does the work itself.
        ++workers_running;
        work();
    }

    {
        std::unique_lock lock(mutex);
        while (workers_running > 0) {
            // The time limit lets progress be called, and so stop the run, even while no job
            // finishes.
            finished_one.wait_for(lock, std::chrono::milliseconds(100));
            if (workers_running == 0 || !options.progress) continue;
            const std::size_t now_done = done;
            // Released during the callback so that a slow report does not hold up workers that
            // need the mutex.
            lock.unlock();
            bool go_on = true;
            try {
                go_on = options.progress(now_done);
            } catch (...) {
                lock.lock();
                if (!failure) failure = std::current_exception();
                go_on = false;
                lock.unlock();
            }
            if (!go_on) stop = true;
            lock.lock();
        }
    }
    for (std::thread& thread : pool) thread.join();

    outcome.done = done;
    // A cancellation that comes after the last job was drawn leaves done equal to n and is not
    // reported as a stop.
    outcome.stopped = !outcome.no_thread && done < n;
    if (failure) std::rethrow_exception(failure);
    return outcome;
}

}  // namespace mphi
