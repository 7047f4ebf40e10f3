#include "os/BackgroundRelease.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "common/OutOfMemory.h"

namespace {

class TNotesItsEnd {
public:
    explicit TNotesItsEnd(std::thread::id& endedOn) : endedOn_(endedOn) {}
    ~TNotesItsEnd() { endedOn_ = std::this_thread::get_id(); }
    TNotesItsEnd(const TNotesItsEnd&) = delete;
    TNotesItsEnd& operator=(const TNotesItsEnd&) = delete;

private:
    std::thread::id& endedOn_;
};

static_assert(noexcept(std::declval<TBackgroundRelease<TNotesItsEnd>&>().Release(nullptr)));

// Without memory no thread can be started: the object goes at once, on the caller's thread,
// and nothing is thrown at a caller that has already swapped the register.
TEST(BackgroundRelease, WithoutMemoryTheCallerReleasesTheObjectItself) {
    std::thread::id endedOn;
    TBackgroundRelease<TNotesItsEnd> release;
    auto object = std::make_unique<TNotesItsEnd>(endedOn);
    {
        const TOutOfMemory noMemory(TOutOfMemory::TWhere::ThisThread);
        release.Release(std::move(object));
    }
    EXPECT_EQ(endedOn, std::this_thread::get_id());
}

}  // namespace
