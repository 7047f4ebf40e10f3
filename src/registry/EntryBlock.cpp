#include "registry/EntryBlock.h"

#include <array>
#include <bit>
#include <cstring>

#include "registry/ShortCopy.h"

namespace entryblock {
namespace {

constexpr std::array<unsigned, kFieldCount> kPackedBits{5, 5, 4, 4, 4, 6, 6, 7};
constexpr std::size_t kPackedHeader = 6;
// The packed header is copied to and from the low six bytes of a uint64, which are its first
// six bytes in memory only where the low byte comes first.
static_assert(std::endian::native == std::endian::little,
              "the packed header needs a little-endian machine");
constexpr std::size_t kWideHeader = 1 + 4 * kFieldCount;
constexpr char kWideTag = 1;

using TLengths = std::array<std::uint32_t, kFieldCount>;

bool FitsPacked(const TValueViews& values) {
    for (int i = 0; i < kFieldCount; ++i) {
        if (values[i].size() >= (std::size_t{1} << kPackedBits[i])) {
            return false;
        }
    }
    return true;
}

bool IsWide(const char* block) {
    return block[0] == kWideTag;
}

TLengths Lengths(const char* block) {
    TLengths lengths;
    if (IsWide(block)) {
        std::memcpy(lengths.data(), block + 1, sizeof lengths);
        return lengths;
    }
    static_assert(kPackedHeader == 6);
    std::uint64_t packed = ReadSixBytes(block) >> 1;
    for (int i = 0; i < kFieldCount; ++i) {
        lengths[i] = static_cast<std::uint32_t>(packed & ((1U << kPackedBits[i]) - 1));
        packed >>= kPackedBits[i];
    }
    return lengths;
}

std::size_t HeaderOf(const char* block) {
    return IsWide(block) ? kWideHeader : kPackedHeader;
}

}  // namespace

// One pass over the lengths alone, each read as it was stored: a sum the compiler vectorised
// read the views two at a time, sixteen bytes across two eight-byte stores of the caller's
// made a moment before, and waited for them to reach the cache on every entry.
std::size_t Size(const TValueViews& values) {
    std::size_t size = 0;
    bool packed = true;
    for (int i = 0; i < kFieldCount; ++i) {
        const std::size_t length = values[i].size();
        packed = packed && length < (std::size_t{1} << kPackedBits[i]);
        size += length;
    }
    return size + (packed ? kPackedHeader : kWideHeader);
}

namespace {

struct TPlainCopy {
    static void Normalize(TField field, std::string_view value, char* out) {
        NormalizeInto(field, value, out);
    }
    static void Copy(char* out, std::string_view value) {
        CopyShort(out, value.data(), value.size());
    }
};

struct TRoomyCopy {
    static void Normalize(TField field, std::string_view value, char* out) {
        NormalizeRoomyInto(field, value, out);
    }
    static void Copy(char* out, std::string_view value) {
        CopyRoomy(out, value.data(), value.size());
    }
};

// The values are written in field order, so that what a roomy copy writes past one value
// is written over by the next.
template <typename Copying>
TValueViews WriteWith(char* out, const TValueViews& values, std::uint8_t normalize) {
    char* text = out;
    if (FitsPacked(values)) {
        std::uint64_t packed = 0;
        for (int i = kFieldCount - 1; i >= 0; --i) {
            packed = (packed << kPackedBits[i]) | values[i].size();
        }
        packed <<= 1;
        std::memcpy(out, &packed, kPackedHeader);
        text += kPackedHeader;
    } else {
        TLengths lengths;
        for (int i = 0; i < kFieldCount; ++i) {
            lengths[i] = static_cast<std::uint32_t>(values[i].size());
        }
        out[0] = kWideTag;
        std::memcpy(out + 1, lengths.data(), sizeof lengths);
        text += kWideHeader;
    }
    TValueViews written;
    for (int i = 0; i < kFieldCount; ++i) {
        const std::string_view value = values[i];
        if ((normalize >> i) & 1U) {
            Copying::Normalize(static_cast<TField>(i), value, text);
        } else {
            Copying::Copy(text, value);
        }
        written[i] = {text, value.size()};
        text += value.size();
    }
    return written;
}

}  // namespace

TValueViews Write(char* out, const TValueViews& values, std::uint8_t normalize) {
    return WriteWith<TPlainCopy>(out, values, normalize);
}

TValueViews WriteRoomy(char* out, const TValueViews& values, std::uint8_t normalize) {
    return WriteWith<TRoomyCopy>(out, values, normalize);
}

std::string_view View(const char* block, TField field) {
    const TLengths lengths = Lengths(block);
    const auto index = static_cast<int>(field);
    const char* text = block + HeaderOf(block);
    for (int i = 0; i < index; ++i) {
        text += lengths[i];
    }
    return {text, lengths[index]};
}

TValueViews Views(const char* block) {
    const TLengths lengths = Lengths(block);
    const char* text = block + HeaderOf(block);
    TValueViews views;
    for (int i = 0; i < kFieldCount; ++i) {
        views[i] = {text, lengths[i]};
        text += lengths[i];
    }
    return views;
}

// Leaves out the padding byte that Torvel::NewBlock may add after a block.
std::size_t BytesOf(const char* block) {
    std::size_t size = HeaderOf(block);
    for (const std::uint32_t length : Lengths(block)) {
        size += length;
    }
    return size;
}

}  // namespace entryblock
