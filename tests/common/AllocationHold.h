#pragma once

#include <cstddef>

// Holds work on another thread at a point of the test's choosing: while one lives, the first
// allocation of at least `bytes` on a thread other than the one that made it waits until
// Release. It works in every test program that links the tests' allocation functions
// (OutOfMemory.cpp).
class TAllocationHold {
public:
    explicit TAllocationHold(std::size_t bytes);
    ~TAllocationHold();  // releases
    TAllocationHold(const TAllocationHold&) = delete;
    TAllocationHold& operator=(const TAllocationHold&) = delete;

    // Whether an allocation has been held.
    bool Holding() const;
    void Release();
};

namespace allocationhold {
// Called by the allocation functions before each allocation: waits while it is held.
void Pass(std::size_t bytes);
}  // namespace allocationhold
