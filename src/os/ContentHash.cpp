/*
 * Hashes a byte stream in 32-byte blocks. Update tops up the partial block kept from earlier
 * calls, consumes whole blocks straight from the caller's memory and stores what is left; Final
 * folds the lanes, the total length and the stored bytes into 64 bits. Blocks start at multiples
 * of 32 from the start of the stream, so the way the input is cut into pieces does not change the
 * result.
 */
#include "os/ContentHash.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr std::size_t kBlock = 32;

std::uint64_t Word(const char* at) {
    std::uint64_t word = 0;
    // memcpy reads from an address of any alignment; the swap below gives big-endian machines the
    // same value as little-endian ones.
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap64(word);
    }
    return word;
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t word) {
    return std::rotl(lane + word * kPrime2, 31) * kPrime1;
}

std::uint64_t Avalanche(std::uint64_t h) {
    h ^= h >> 33;
    h *= kPrime2;
    h ^= h >> 29;
    h *= kPrime3;
    h ^= h >> 32;
    return h;
}

}  // namespace

TContentHash::TContentHash() : lanes_{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1} {}

void TContentHash::Update(std::string_view bytes) {
    length_ += bytes.size();
    if (!tail_.empty()) {
        // With 20 bytes stored and 50 arriving, 12 complete the block; the other 38 give one more
        // block and a tail of 6.
        const std::size_t take = std::min(kBlock - tail_.size(), bytes.size());
        tail_.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        if (tail_.size() < kBlock) {
            return;
        }
        Consume(tail_.data());
        tail_.clear();
    }
    while (bytes.size() >= kBlock) {
        Consume(bytes.data());
        bytes.remove_prefix(kBlock);
    }
    tail_.assign(bytes);
}

// Four independent lanes keep the multiplier busy: the hash runs near memory speed.
void TContentHash::Consume(const char* block) {
    for (int lane = 0; lane < 4; ++lane) {
        lanes_[lane] = Round(lanes_[lane], Word(block + 8 * lane));
    }
}

std::uint64_t TContentHash::Final() const {
    // Works on a local copy, so more Update calls may follow a Final.
    std::uint64_t h = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) +
                      std::rotl(lanes_[3], 18);
    h = (h ^ length_) * kPrime1;
    for (const char c : tail_) {
        // Without the cast, bytes from 0x80 up would be sign-extended where char is signed, and
        // the hash would differ between platforms.
        h = std::rotl(h ^ (static_cast<unsigned char>(c) * kPrime3), 11) * kPrime1;
    }
    return Avalanche(h);
}

std::uint64_t TContentHash::Of(std::string_view bytes) {
    TContentHash hash;
    hash.Update(bytes);
    return hash.Final();
}
