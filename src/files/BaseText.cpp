#include "files/BaseText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "registry/CaseMap.h"

namespace {

constexpr char kEndOfData = 26;

// The blanks among eight bytes at once: a set high bit in each byte that is a blank, and in
// no other (no borrow runs from one byte into the next).
std::uint64_t BlankBytes(const char* at) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    const std::uint64_t differ = word ^ kBlanks;  // zero bytes where the blanks are
    return ~(((differ & kLow7) + kLow7) | differ | kLow7);
}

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
    scratch_.assign(raw);
    scratch_.erase(std::remove(scratch_.begin(), scratch_.end(), '\r'), scratch_.end());
    line = scratch_;
    return true;
}

TValueViews SplitLine(std::string_view line) {
    TValueViews values;
    int field = 0;
    std::size_t start = 0;
    const auto cutAt = [&](std::size_t blank) {
        values[field++] = line.substr(start, blank - start);
        start = blank + 1;
    };
    std::size_t at = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; field < kFieldCount - 1 && at + 8 <= line.size(); at += 8) {
            for (std::uint64_t blanks = BlankBytes(line.data() + at);
                 blanks != 0 && field < kFieldCount - 1; blanks &= blanks - 1) {
                cutAt(at + static_cast<std::size_t>(std::countr_zero(blanks)) / 8);
            }
        }
    }
    for (; field < kFieldCount - 1 && at < line.size(); ++at) {
        if (line[at] == ' ') {
            cutAt(at);
        }
    }
    values[kFieldCount - 1] = line.substr(start);  // what is left, however few blanks came
    return values;
}

void StoreImportedValues(TAutoRecord& record, const TValueViews& values) {
    for (int i = 0; i < kFieldCount; ++i) {
        const auto field = static_cast<TField>(i);
        // The colour is upper-cased like the model; the other fields follow their own rules,
        // which change the case of a byte without regard to the bytes after it.
        const bool upper = field == TField::Color;
        const std::string_view kept = upper ? values[i] : KeptPart(field, values[i]);
        const std::size_t length = std::min(kept.size(), kFieldCapacity[i]);
        char* at = record.data() + kFieldOffset[i];
        at[0] = static_cast<char>(length);
        if (upper) {
            UpperCaseInto(kept.substr(0, length), at + 1);
        } else {
            NormalizeInto(field, kept.substr(0, length), at + 1);
        }
    }
}
