#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "registry/FieldRules.h"
#include "registry/FindQuery.h"

// Whether one entry matches a find. Built once per find and asked for every entry, so it
// prepares what each word needs and allocates nothing per entry: a word is sought sixteen
// places at a time, by the raw bytes that fold to its first letter and those that fold to
// its last one at the word's length further on, and compared in full only where both stand.
class TEntryMatch {
public:
    explicit TEntryMatch(const TFindQuery& query);

    // The query must outlive the match.
    bool operator()(const TValueViews& values) const;

private:
    static constexpr std::size_t kMaxFirstBytes = 8;

    // The raw bytes that fold to one letter of a word.
    struct TByteSet {
        std::array<unsigned char, kMaxFirstBytes> bytes{};
        std::size_t count = 0;
    };

    struct TWordSeek {
        const TFindWord* word;
        TByteSet first;
        TByteSet last;
    };

    TByteSet BytesFoldingTo(std::size_t letter, const TFindWord& word) const;

    bool Contains(const TValueViews& values, const TWordSeek& seek) const;
    bool FoundAt(const TValueViews& values, const TFindWord& word, std::size_t field,
                 std::size_t offset) const;
    bool Meets(std::string_view value, TField field, const TFindWord& word) const;

    const TFindQuery& query_;
    std::vector<TWordSeek> seeks_;
};
