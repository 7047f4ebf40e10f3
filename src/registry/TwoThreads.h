#pragma once

#include <cstddef>
#include <functional>

// Runs `other` on a thread of its own while `own` runs on the calling thread, and returns
// once both have ended. An exception of either (an out-of-memory, say) reaches the caller only
// then, so that neither half outlives what the two share; when both throw, the calling
// thread's exception is the one that comes. Where no thread can be started, that error
// comes before either runs.
void RunOnTwoThreads(const std::function<void()>& other, const std::function<void()>& own);

// The processors this process may run on (at least one).
std::size_t UsableCores();

// The threads a pass over the whole register is shared out on: one for each processor this
// process may use, up to a bound beyond which more threads bought little time for much more
// processor time (the page faults of the memory they fill contend).
std::size_t WorkThreads();

// How many parts of at least `leastPerPart` positions, each worth a thread of its own, a pass
// over `count` positions is cut into: at most `most` (0: WorkThreads()), at least one.
std::size_t PartsFor(std::size_t count, std::size_t leastPerPart, std::size_t most = 0);

// Runs `work` over the positions 0 to `count` cut into consecutive ranges of about the same
// size, each of them large enough to pay for the start of its thread and at most one for each
// of WorkThreads(), the first on the calling thread, as RunOnThreads does; a small pass runs
// whole on the calling thread.
void RunOverParts(std::size_t count,
                  const std::function<void(std::size_t begin, std::size_t end)>& work);

// The first position of part `part` of `parts` over `count` positions (`count` for `parts`).
std::size_t PartBegin(std::size_t count, std::size_t parts, std::size_t part);

// Runs `work(0)` on the calling thread and `work(1)` to `work(count - 1)` on threads of their
// own, and returns once all have ended: the first exception in the order of the numbers
// reaches the caller only then. Where a thread cannot be started, `work(0)` does not run, the
// threads started before it still do, and that error is the one the caller gets.
void RunOnThreads(std::size_t count, const std::function<void(std::size_t)>& work);
