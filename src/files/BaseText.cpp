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

TValueViews ImportValues(const TValueViews& values, std::array<std::string, kFieldCount>& storage) {
    TValueViews imported = values;
    for (int i = 0; i < kFieldCount; ++i) {
        switch (static_cast<TField>(i)) {
            case TField::Model:
            case TField::Color:
            case TField::Number:
                storage[i].resize(values[i].size());
                UpperCaseInto(values[i], storage[i].data());
                break;
            case TField::Region:
            case TField::Tex:
                continue;
            case TField::Surname:
            case TField::Name:
            case TField::Adress:
                CapitalizeWordsInto(values[i], storage[i]);
                break;
        }
        imported[i] = storage[i];
    }
    return imported;
}
