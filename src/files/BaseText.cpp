#include "files/BaseText.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "registry/CaseMap.h"
#include "registry/ShortCopy.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char kEndOfData = 26;

#if defined(__SSE2__)
// The blanks among sixteen bytes, one bit for each.
unsigned BlankBits(const char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
}

// The blanks among the first sixty-four bytes.
std::uint64_t BlankBits64(const char* at) {
    return BlankBits(at) | std::uint64_t{BlankBits(at + 16)} << 16 |
           std::uint64_t{BlankBits(at + 32)} << 32 | std::uint64_t{BlankBits(at + 48)} << 48;
}

// A usual line is longer than sixty-four bytes and has its seven cuts within them: they are
// then taken in seven steps with no branch, where a search chunk by chunk mispredicts how
// many blanks each chunk holds, once or twice a line. False for any other line.
bool SplitWithinSixtyFour(std::string_view line, TValueViews& values) {
    if (line.size() < 64) {
        return false;
    }
    std::uint64_t blanks = BlankBits64(line.data());
    std::array<std::size_t, kFieldCount - 1> cuts;
    for (std::size_t& cut : cuts) {
        cut = static_cast<std::size_t>(std::countr_zero(blanks));  // 64 once none is left
        blanks &= blanks - 1;
    }
    if (cuts.back() == 64) {
        return false;
    }
    std::size_t start = 0;
    for (int field = 0; field < kFieldCount - 1; ++field) {
        values[field] = std::string_view(line.data() + start, cuts[field] - start);
        start = cuts[field] + 1;
    }
    values[kFieldCount - 1] = std::string_view(line.data() + start, line.size() - start);
    return true;
}
#endif

}  // namespace

void TBaseTextReader::Feed(std::string_view bytes) {
    bytes_ = bytes;
    offset_ = 0;
}

bool TBaseTextReader::Next(std::string_view& line) {
    if (stopped_ || offset_ == bytes_.size()) {
        return false;
    }
    if (bytes_[offset_] == kEndOfData) {
        stopped_ = true;
        return false;
    }
    std::string_view raw = bytes_.substr(offset_);
    const std::size_t lineFeed = raw.find('\n');
    if (lineFeed == std::string_view::npos) {
        offset_ = bytes_.size();
    } else {
        raw = raw.substr(0, lineFeed);
        offset_ += lineFeed + 1;
    }
    const std::size_t stop = raw.find(kEndOfData);
    if (stop != std::string_view::npos) {
        stopped_ = raw.find(kEndOfData, stop + 1) != std::string_view::npos;
        raw = raw.substr(0, stop);
    }
    // Nearly every line ends in CR LF: that one carriage return is cut off without a copy.
    if (raw.ends_with('\r')) {
        raw.remove_suffix(1);
    }
    if (raw.find('\r') == std::string_view::npos) {
        line = raw;
        return true;
    }
    scratch_.reserve(raw.size() + kReadSlack);
    scratch_.assign(raw);
    scratch_.erase(std::remove(scratch_.begin(), scratch_.end(), '\r'), scratch_.end());
    line = scratch_;
    return true;
}

TValueViews SplitLine(std::string_view line) {
    TValueViews values;
#if defined(__SSE2__)
    if (SplitWithinSixtyFour(line, values)) {
        return values;
    }
#endif
    int field = 0;
    std::size_t start = 0;
    const auto cutAt = [&](std::size_t blank) {
        values[field++] = line.substr(start, blank - start);
        start = blank + 1;
    };
    std::size_t at = 0;
#if defined(__SSE2__)
    for (; field < kFieldCount - 1 && at + 16 <= line.size(); at += 16) {
        for (unsigned blanks = BlankBits(line.data() + at); blanks != 0 && field < kFieldCount - 1;
             blanks &= blanks - 1) {
            cutAt(at + static_cast<std::size_t>(std::countr_zero(blanks)));
        }
    }
#endif
    for (; field < kFieldCount - 1 && at < line.size(); ++at) {
        if (line[at] == ' ') {
            cutAt(at);
        }
    }
    values[kFieldCount - 1] = line.substr(start);  // what is left, however few blanks came
    return values;
}

namespace {

struct TPlainMapping {
    static void Upper(std::string_view text, char* out) { UpperCaseInto(text, out); }
    static void Capitalize(std::string_view text, char* out) { CapitalizeInto(text, out); }
};

struct TRoomyMapping {
    static void Upper(std::string_view text, char* out) { UpperCaseRoomy(text, out); }
    static void Capitalize(std::string_view text, char* out) { CapitalizeRoomy(text, out); }
};

// The colour is upper-cased like the model; the other fields follow their own rules, which
// change the case of a byte without regard to the bytes after it.
template <typename Mapping>
void StoreWith(char* record, const TValueViews& values) {
    for (int i = 0; i < kFieldCount; ++i) {
        const auto field = static_cast<TField>(i);
        const std::string_view kept =
            field == TField::Color ? values[i] : KeptPart(field, values[i]);
        const std::size_t length = std::min(kept.size(), kFieldCapacity[i]);
        char* at = record + kFieldOffset[i];
        at[0] = static_cast<char>(length);
        switch (field) {
            case TField::Model:
            case TField::Color:
            case TField::Number:
                Mapping::Upper(kept.substr(0, length), at + 1);
                break;
            case TField::Region:
            case TField::Tex:
                CopyShort(at + 1, kept.data(), length);
                break;
            default:
                Mapping::Capitalize(kept.substr(0, length), at + 1);
        }
    }
}

}  // namespace

void StoreImportedValues(TAutoRecord& record, const TValueViews& values) {
    StoreWith<TPlainMapping>(record.data(), values);
}

// A record has room for sixteen bytes from the start of each of its fields' text.
static_assert(kFieldOffset[kFieldCount - 1] + 1 + 16 <= kRecordSize);

void StoreImportedRoomyValues(char* record, const TValueViews& values) {
    StoreWith<TRoomyMapping>(record, values);
}
