#pragma once

#include <cstddef>
#include <functional>

// Runs `other` on a thread of its own while `own` runs on the calling thread, and returns
// once both have ended. An exception of either (an out-of-memory, say) reaches the caller only
// then, so that neither half outlives what the two share; when both throw, the calling
// thread's exception is the one that comes. Where no thread can be started, that error
// comes before either runs.
void RunOnTwoThreads(const std::function<void()>& other, const std::function<void()>& own);

// Runs `work` over the positions 0 to `count` in two halves, one of them on a thread of its
// own, as RunOnTwoThreads does; below the size where a second thread pays for its start, whole
// on the calling thread.
void RunOverHalves(std::size_t count,
                   const std::function<void(std::size_t begin, std::size_t end)>& work);
