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

// The processors this process may run on (at least one).
std::size_t UsableCores();

// Runs `work(0)` on the calling thread and `work(1)` to `work(count - 1)` on threads of their
// own, and returns once all have ended: the first exception in the order of the numbers
// reaches the caller only then. Where a thread cannot be started, `work(0)` does not run, the
// threads started before it still do, and that error is the one the caller gets.
void RunOnThreads(std::size_t count, const std::function<void(std::size_t)>& work);
