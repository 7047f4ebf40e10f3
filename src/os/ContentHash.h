#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
