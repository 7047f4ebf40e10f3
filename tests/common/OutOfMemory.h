#pragma once

// While one lives, memory has run out where it says: every allocation there throws
// std::bad_alloc. The program's allocation functions are replaced for the purpose (in
// OutOfMemory.cpp), in every test program that links this.
class TOutOfMemory {
public:
    enum class TWhere { ThisThread, OtherThreads };

    explicit TOutOfMemory(TWhere where);
    ~TOutOfMemory();
    TOutOfMemory(const TOutOfMemory&) = delete;
    TOutOfMemory& operator=(const TOutOfMemory&) = delete;
};
