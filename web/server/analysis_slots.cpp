#include "server/analysis_slots.hpp"

#include <algorithm>
#include <chrono>

namespace mphi::web {

analysis_slots::analysis_slots(unsigned slots) : free_(std::max(1u, slots)) {}

bool analysis_slots::acquire(const std::atomic<bool>& cancel) {
    std::unique_lock lock(mutex_);
    // Woken by a release or, every few milliseconds, to look at the cancel flag.
    while (free_ == 0) {
        if (cancel) return false;
        freed_.wait_for(lock, std::chrono::milliseconds(10));
    }
    if (cancel) return false;
    --free_;
    return true;
}

void analysis_slots::acquire() {
    const std::atomic<bool> never = false;
    acquire(never);
}

void analysis_slots::release() {
    {
        std::lock_guard lock(mutex_);
        ++free_;
    }
    freed_.notify_one();
}

}  // namespace mphi::web
