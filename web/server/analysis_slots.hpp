#pragma once

// Cores for analyses: at most `slots` run at once, a caller beyond waits for one to be
// released, and gives up once its cancel flag is set.

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace mphi::web {

class analysis_slots {
public:
    explicit analysis_slots(unsigned slots);

    // Takes a slot: true, or false (no slot taken) once `cancel` is set, which is looked at
    // every few milliseconds while waiting.
    bool acquire(const std::atomic<bool>& cancel);
    void acquire();
    void release();

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    unsigned free_;
};

// A slot taken, released when this goes out of scope.
struct held_slot {
    analysis_slots& slots;
    ~held_slot() { slots.release(); }
};

}  // namespace mphi::web
