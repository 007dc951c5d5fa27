// The analysis slots: a caller waiting for a slot gives it up once its cancel flag is set,
// without taking one, and a released slot goes to the next caller.
#include "server/analysis_slots.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(analysis_slots, a_waiter_gives_up_once_cancelled_and_takes_no_slot) {
    mphi::web::analysis_slots slots(1);
    slots.acquire();
    std::atomic<bool> cancel = false;
    auto waiter = std::async(std::launch::async, [&] { return slots.acquire(cancel); });
    // Still waiting while the one slot is held.
    EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);
    const auto cancelled_at = std::chrono::steady_clock::now();
    cancel = true;
    // It looks at the flag every 10 ms; a second allows for a loaded machine.
    ASSERT_EQ(waiter.wait_for(1s), std::future_status::ready);
    EXPECT_FALSE(waiter.get());
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled_at, 1s);

    // The slot is still the first caller's: once released, the next caller gets it.
    const std::atomic<bool> never = false;
    auto next = std::async(std::launch::async, [&] { return slots.acquire(never); });
    EXPECT_EQ(next.wait_for(50ms), std::future_status::timeout);
    slots.release();
    ASSERT_EQ(next.wait_for(1s), std::future_status::ready);
    EXPECT_TRUE(next.get());
    // A caller already cancelled takes no free slot either.
    slots.release();
    EXPECT_FALSE(slots.acquire(cancel));
    EXPECT_TRUE(slots.acquire(never));
}

}  // namespace
