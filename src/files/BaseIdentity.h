#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What tells one state of "baza.txt" from another: its size, its modification time and a
// hash of its bytes. A journal applies only to the register it was started for.
struct TBaseIdentity {
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::uint32_t modifiedNanoseconds = 0;
    std::uint64_t hash = 0;

    bool operator==(const TBaseIdentity&) const = default;
};

// A 64-bit hash of bytes fed in pieces of any size. Not for secrets: it tells a changed file
// from the one it was.
class TContentHash {
public:
    TContentHash();
    void Update(std::string_view bytes);
    std::uint64_t Final() const;

    static std::uint64_t Of(std::string_view bytes);

private:
    void Consume(const char* block);

    std::uint64_t lanes_[4];
    std::uint64_t length_ = 0;
    std::string tail_;
};
