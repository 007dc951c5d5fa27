#pragma once

// Worker threads for the module's calls that share analyses out over threads (sweep and
// its kin). A Python process must never be ended by std::terminate nor left with a thread
// running after the call returns, whatever the system refuses.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace mphi::python {

// n threads that each run `work` once, all of them started before any begins: when the
// system cannot start one (too many threads, no address space for another stack), none
// runs its work, every thread already started is joined, and the constructor throws
// std::runtime_error (Python's RuntimeError) saying how many could be started. The
// destructor joins them all, so that an exception between start and join leaves none
// running.
class worker_threads {
public:
    template <class Work>
    worker_threads(std::size_t n, const Work& work) {
        try {
            threads_.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                threads_.emplace_back([this, work] {
                    if (wait_for_start()) work();
                });
            }
        } catch (const std::exception& refusal) {  // std::system_error, std::bad_alloc
            const std::size_t started = threads_.size();
            release(false);
            join();
            throw std::runtime_error("only " + std::to_string(started) + " of " +
                                     std::to_string(n) + " threads could be started (" +
                                     refusal.what() + ")");
        }
        release(true);
    }

    ~worker_threads() { join(); }
    worker_threads(const worker_threads&) = delete;
    worker_threads& operator=(const worker_threads&) = delete;

    void join() {
        for (std::thread& thread : threads_) {
            if (thread.joinable()) thread.join();
        }
    }

private:
    // Whether to run the work, once every thread is started or one could not be.
    bool wait_for_start() {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return decided_; });
        return go_;
    }

    void release(bool go) {
        {
            const std::lock_guard lock(mutex_);
            decided_ = true;
            go_ = go;
        }
        released_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable released_;
    bool decided_ = false;
    bool go_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace mphi::python
