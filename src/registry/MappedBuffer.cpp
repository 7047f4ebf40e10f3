#include "registry/MappedBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

constexpr std::size_t kFirstCapacity = std::size_t{1} << 16;

// Pages are made ready this many bytes at a time, ahead of the writes: one call for many
// pages costs far less than a fault for each, and the bytes made ready too early are few.
constexpr std::size_t kReadyStep = std::size_t{1} << 17;

// The usual small pages, never huge ones. Huge pages cost a tenth of the time of small ones
// where the memory was in use a moment before, but on a virtual machine that hands its free
// memory back to the host they cost six times as much as small ones once it has (measured:
// 25 ms against 1.5-2 s for a gibibyte, where small pages take 260 ms either way), and an
// Open usually takes memory that has been free for a while.
void* Map(std::size_t bytes) {
    void* pages =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        throw std::bad_alloc();
    }
    return pages;
}

}  // namespace

TMappedBuffer::~TMappedBuffer() {
    if (data_ != nullptr) {
        ::munmap(data_, capacity_);
    }
}

TMappedBuffer::TMappedBuffer(const TMappedBuffer& other) {
    if (other.size_ > 0) {
        Reserve(other.size_);
        std::memcpy(data_, other.data_, other.size_);
        size_ = other.size_;
    }
}

TMappedBuffer& TMappedBuffer::operator=(const TMappedBuffer& other) {
    if (this != &other) {
        TMappedBuffer copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TMappedBuffer::TMappedBuffer(TMappedBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      ready_(std::exchange(other.ready_, 0)) {}

TMappedBuffer& TMappedBuffer::operator=(TMappedBuffer&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(ready_, other.ready_);
    return *this;
}

char* TMappedBuffer::Extend(std::size_t bytes) {
    if (bytes > capacity_ - size_) {
        Reserve(std::max({size_ + bytes, capacity_ * 2, kFirstCapacity}));
    }
    char* added = data_ + size_;
    size_ += bytes;
    if (size_ > ready_) {
        MakeReady();
    }
    return added;
}

char* TMappedBuffer::ExtendWithSlack(std::size_t bytes, std::size_t slack) {
    char* added = Extend(bytes + slack);
    size_ -= slack;
    return added;
}

// Only a hint: where the system cannot do it, the pages come one fault at a time as ever.
void TMappedBuffer::MakeReady() {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t end = std::min(capacity_, (size_ + kReadyStep + page - 1) / page * page);
    if (end > ready_) {
        ::madvise(data_ + ready_, end - ready_, MADV_POPULATE_WRITE);
        ready_ = end;
    }
}

void TMappedBuffer::Truncate(std::size_t size) {
    size_ = std::min(size_, size);
}

char* TMappedBuffer::Insert(std::size_t offset, std::size_t bytes) {
    const std::size_t after = size_ - offset;
    Extend(bytes);
    std::memmove(data_ + offset + bytes, data_ + offset, after);
    return data_ + offset;
}

void TMappedBuffer::Erase(std::size_t offset, std::size_t bytes) {
    std::memmove(data_ + offset, data_ + offset + bytes, size_ - offset - bytes);
    size_ -= bytes;
}

void TMappedBuffer::Reserve(std::size_t capacity) {
    if (capacity <= capacity_) {
        return;
    }
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    capacity = (capacity + page - 1) / page * page;
    if (data_ == nullptr) {
        data_ = static_cast<char*>(Map(capacity));
    } else {
        void* moved = ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED) {
            throw std::bad_alloc();
        }
        data_ = static_cast<char*>(moved);
    }
    capacity_ = capacity;
}
