#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "registry/FieldRules.h"
#include "registry/FindQuery.h"

// Whether one entry matches a find. Built once per find and asked for every entry, so it
// prepares what each word needs and allocates nothing per entry: a word is sought by the raw
// bytes that fold to its first letter, sixteen bytes at a time, and compared in full only
// where one of them stands.
class TEntryMatch {
public:
    explicit TEntryMatch(const TFindQuery& query);

    // The query must outlive the match.
    bool operator()(const TValueViews& values) const;

private:
    static constexpr std::size_t kMaxFirstBytes = 8;

    struct TWordSeek {
        const TFindWord* word;
        std::array<unsigned char, kMaxFirstBytes> firsts{};
        std::size_t firstCount = 0;
    };

    bool Contains(const TValueViews& values, const TWordSeek& seek) const;
    bool FoundAt(const TValueViews& values, const TFindWord& word, std::size_t field,
                 std::size_t offset) const;
    bool Meets(std::string_view value, TField field, const TFindWord& word) const;

    const TFindQuery& query_;
    std::vector<TWordSeek> seeks_;
};
