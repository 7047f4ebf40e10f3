/*
 * Replaces the program's global allocation functions so that memory can be made to run out on
 * demand. The throwing, array and nothrow forms of new all end in the plain one, which makes the
 * check, and every delete here frees with std::free to match its malloc. A living TOutOfMemory
 * sets the shared state that HasRunOut reads on each allocation.
 */
#include "OutOfMemory.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "AllocationHold.h"

namespace {

std::atomic<bool> gRunOut = false;
std::atomic<TOutOfMemory::TWhere> gWhere = TOutOfMemory::TWhere::ThisThread;
std::atomic<std::thread::id> gThread{};

bool HasRunOut() {
    if (!gRunOut) {
        return false;
    }
    const bool here = std::this_thread::get_id() == gThread.load();
    // With OtherThreads, the thread that made the object goes on allocating and the rest fail.
    return gWhere == TOutOfMemory::TWhere::ThisThread ? here : !here;
}

}  // namespace

TOutOfMemory::TOutOfMemory(TWhere where) {
    gWhere = where;
    gThread = std::this_thread::get_id();
    // Raised last: another thread may allocate between these lines and must not meet the flag with
    // an old thread or place.
    gRunOut = true;
}

TOutOfMemory::~TOutOfMemory() {
    gRunOut = false;
}

// Every form is replaced, not only the plain one: the sanitizers' runtime brings array and
// non-throwing forms of its own, which would not pair with a plain delete that frees here.
void* operator new(std::size_t size) {
    allocationhold::Pass(size);
    if (HasRunOut()) {
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would pass for a failure, so zero bytes are asked for as
    // one.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return ::operator new(size, std::nothrow);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
