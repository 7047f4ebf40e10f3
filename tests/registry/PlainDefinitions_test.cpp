// The registry's fast paths (one heap block per entry, fingerprints in Matches, the radix sort
// on key windows) against the plain definitions they stand for, on random registers built to
// reach their corners: values that tie on whole windows, bytes 0x00 and 0xFF, lengths around
// the window and the one-byte length limit, empty values.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "PlainByteOrder.h"
#include "registry/AutoArray.h"
#include "registry/CaseMap.h"

namespace {

using TPlainEntry = std::array<std::string, kFieldCount>;

// Word capitalisation as the rule reads: strip codes 0..32 at both ends, then piece by piece
// up to and including each blank, the piece's first character capital, the rest small.
std::string PlainCapitalize(std::string text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) {
        text.erase(0, 1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) {
        text.pop_back();
    }
    std::string result;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        const std::size_t pieceEnd = blank == std::string::npos ? text.size() : blank + 1;
        result += UpperCase(text.substr(0, 1));
        result += LowerCase(text.substr(1, pieceEnd - 1));
        text.erase(0, pieceEnd);
    }
    return result;
}

void PlainWrite(TPlainEntry& entry, TField field, const std::string& value) {
    if (value.empty()) {
        return;
    }
    switch (field) {
        case TField::Model:
        case TField::Number:
            entry[static_cast<int>(field)] = UpperCase(value);
            break;
        case TField::Region:
        case TField::Tex:
            entry[static_cast<int>(field)] = value;
            break;
        default:
            entry[static_cast<int>(field)] = PlainCapitalize(value);
    }
}

// The insertion sort moves an entry only past strictly larger keys, so it gives the order of
// any stable sort under the same comparison; the library's stable sort is that order, faster.
void PlainSortBy(std::vector<TPlainEntry>& entries, std::int32_t key) {
    const std::array<TField, 4> fields{TField::Model, TField::Number, TField::Tex, TField::Surname};
    if (key < 1 || key > 4) {
        return;
    }
    const auto f = static_cast<int>(fields[key - 1]);
    std::stable_sort(entries.begin(), entries.end(),
                     [f](const auto& a, const auto& b) { return PlainByteLess(a[f], b[f]); });
}

bool PlainMatches(const TPlainEntry& entry, const TValueViews& criteria) {
    for (int i = 0; i < kFieldCount; ++i) {
        if (!criteria[i].empty() && entry[i] != criteria[i]) {
            return false;
        }
    }
    return true;
}

// Values from a few stems that share their first 8 and 16 bytes, with short random tails of
// bytes that matter to the byte order and the normalisation, and now and then a long one
// around the 255/256 boundary of the one-byte length layout.
std::string RandomValue(std::mt19937& random) {
    static const std::vector<std::string> stems{
        "",
        std::string(7, 'A'),
        std::string(8, 'A'),
        std::string(9, 'A'),
        std::string("AAAAAAAA\0", 9),
        std::string(16, '\xFF'),
        std::string(17, '\xFF'),
        std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\0\0\0\0\0\0\0\0", 16),
        std::string(8, '\0'),
        std::string(15, '\xE0'),
        " a b",
        "  "};
    static const std::string alphabet("\0\x01 Aa\x7F\x80\xA8\xB8\xC0\xE0\xFF", 12);
    std::string value = stems[random() % stems.size()];
    if (random() % 40 == 0) {
        value.resize(253 + random() % 4, alphabet[random() % alphabet.size()]);
    }
    const unsigned tail = random() % 4;
    for (unsigned i = 0; i < tail; ++i) {
        value += alphabet[random() % alphabet.size()];
    }
    return value;
}

struct TTwinRegisters {
    Torvel registry;
    std::vector<TPlainEntry> plain;

    void Add(const TPlainEntry& values) {
        TValueViews views;
        TPlainEntry entry;
        for (int i = 0; i < kFieldCount; ++i) {
            views[i] = values[i];
            PlainWrite(entry, static_cast<TField>(i), values[i]);
        }
        registry.Add(views);
        plain.push_back(entry);
    }

    void ExpectSame(const std::string& after) const {
        ASSERT_EQ(registry.Count(), static_cast<std::int32_t>(plain.size())) << after;
        for (std::int32_t i = 0; i < registry.Count(); ++i) {
            for (int f = 0; f < kFieldCount; ++f) {
                ASSERT_EQ(registry.Get(i, static_cast<TField>(f)), plain[i][f])
                    << after << ": entry " << i << ", field " << f;
            }
        }
    }
};

TTwinRegisters RandomRegisters(std::mt19937& random, int count) {
    TTwinRegisters twins;
    for (int n = 0; n < count; ++n) {
        TPlainEntry values;
        for (auto& value : values) {
            value = RandomValue(random);
        }
        twins.Add(values);
    }
    return twins;
}

TEST(PlainDefinitions, WritesKeepEveryValueOfTheEntry) {
    std::mt19937 random(31);
    TTwinRegisters twins = RandomRegisters(random, 200);
    twins.ExpectSame("adding");
    for (int n = 0; n < 5000; ++n) {
        const auto index = static_cast<std::int32_t>(random() % twins.plain.size());
        const auto field = static_cast<TField>(random() % kFieldCount);
        const std::string value = RandomValue(random);
        twins.registry.Set(index, field, value);
        PlainWrite(twins.plain[index], field, value);
    }
    twins.ExpectSame("writing");
}

TEST(PlainDefinitions, SortGivesTheInsertionSortOrder) {
    std::mt19937 random(47);
    // Large enough that the runs tied on their first and second windows still take the radix
    // sort, which starts at 1024 entries.
    TTwinRegisters twins = RandomRegisters(random, 6000);
    for (const std::int32_t key : {1, 2, 3, 4, 4, 0, 3, 1, 1, 5, -1, 2}) {
        twins.registry.SortBy(static_cast<TSortKey>(key));
        PlainSortBy(twins.plain, key);
        twins.ExpectSame("sort by " + std::to_string(key));
    }
}

TEST(PlainDefinitions, MatchesIsExactEqualityOfEveryGivenCriterion) {
    std::mt19937 random(59);
    TTwinRegisters twins = RandomRegisters(random, 300);
    int matched = 0;
    for (int n = 0; n < 3000; ++n) {
        // Criteria taken from a stored entry, some dropped, some changed by one byte.
        const TPlainEntry& source = twins.plain[random() % twins.plain.size()];
        std::array<std::string, kFieldCount> criteria;
        TValueViews views;
        for (int i = 0; i < kFieldCount; ++i) {
            const unsigned roll = random() % 6;
            criteria[i] = roll < 3 ? "" : source[i];
            if (roll == 5 && !criteria[i].empty()) {
                criteria[i][random() % criteria[i].size()] ^= static_cast<char>(1 + random() % 255);
            } else if (roll == 4) {
                criteria[i] = RandomValue(random);
            }
            views[i] = criteria[i];
        }
        for (std::int32_t e = 0; e < twins.registry.Count(); ++e) {
            const bool expected = PlainMatches(twins.plain[e], views);
            ASSERT_EQ(twins.registry.Matches(e, views), expected) << "entry " << e;
            matched += expected ? 1 : 0;
        }
    }
    EXPECT_GT(matched, 3000);
}

}  // namespace
