#pragma once

#include <cstddef>

// A run of bytes in pages of its own. Growing remaps the pages instead of copying them, so a
// buffer of a gigabyte grows without a second copy of itself in memory, and pages it has not
// written yet take no memory at all.
class TMappedBuffer {
public:
    TMappedBuffer() = default;
    ~TMappedBuffer();
    TMappedBuffer(const TMappedBuffer& other);
    TMappedBuffer& operator=(const TMappedBuffer& other);
    TMappedBuffer(TMappedBuffer&& other) noexcept;
    TMappedBuffer& operator=(TMappedBuffer&& other) noexcept;

    char* Data() { return data_; }
    const char* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    // Bytes of address space held; only the written pages among them take memory.
    std::size_t Capacity() const { return capacity_; }

    // Makes room for `bytes` more at the end and returns where they start. Addresses of the
    // bytes before may change; offsets stay.
    char* Extend(std::size_t bytes);
    // Extend, with room for `slack` bytes more past the new end that may be written over;
    // what is written there is not kept.
    char* ExtendWithSlack(std::size_t bytes, std::size_t slack);

    // Makes room for `capacity` bytes in all without taking memory for them yet.
    void Reserve(std::size_t capacity);

    // Drops the bytes from `size` on.
    void Truncate(std::size_t size);

    // Makes room for `bytes` bytes at `offset`, moving the rest up, and returns where they
    // start.
    char* Insert(std::size_t offset, std::size_t bytes);

    // Removes `bytes` bytes at `offset`, moving the rest down.
    void Erase(std::size_t offset, std::size_t bytes);

private:
    void MakeReady();

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t ready_ = 0;  // the pages below are in memory already
};
