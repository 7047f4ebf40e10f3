#include "files/BaseText.h"

#include <algorithm>

#include "registry/CaseMap.h"

namespace {

constexpr char kEndOfData = 26;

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
    for (int i = 0; i < kFieldCount - 1; ++i) {
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos) {
            break;
        }
        values[i] = line.substr(0, blank);
        line.remove_prefix(blank + 1);
    }
    values[kFieldCount - 1] = line;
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
