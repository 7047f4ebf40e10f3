// The sort order of the registry's sort, over large sets of keys, against a plain stable
// sort, on one to four threads: keys that split evenly into parts (each sorted on a thread of
// its own), keys that all share their first bytes, and keys where one first letter holds most
// of them, so that the parts cannot be even.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "registry/RadixSort.h"

namespace {

std::vector<std::uint32_t> PlainOrder(const std::vector<std::string_view>& keys) {
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0U);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    return order;
}

struct KeyShape {
    const char* name;
    std::string prefix;  // every key starts with it
    int mostlyFirst;     // in how many of ten keys the first letter is 'A'
};

TEST(StableByteOrder, AgreesWithAPlainStableSort) {
    const KeyShape shapes[] = {
        {"any first bytes", "", 0},
        {"one shared prefix of twelve bytes", "\xC8\xE2\xE0\xED\xEE\xE2\xE0 \x01\xFF-x", 0},
        {"most keys under one first letter", "", 8},
    };
    std::mt19937 random(3);
    static const std::string alphabet("\0 -09AZaz\xA8\xB8\xC0\xDF\xE0\xFF", 16);
    for (const KeyShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        std::vector<std::string> texts;
        for (int n = 0; n < 150'000; ++n) {
            std::string key = shape.prefix;
            if (static_cast<int>(random() % 10) < shape.mostlyFirst) {
                key += 'A';
            }
            for (std::size_t i = random() % 20; i > 0; --i) {
                key += alphabet[random() % 4 == 0 ? random() % alphabet.size() : random() % 5];
            }
            texts.push_back(key);
        }
        const std::vector<std::string_view> keys(texts.begin(), texts.end());
        const std::vector<std::uint32_t> plain = PlainOrder(keys);
        for (const std::size_t threads : {1, 2, 3, 4}) {
            EXPECT_EQ(StableByteOrder(keys, {}, threads), plain) << threads << " threads";
        }
    }
}

}  // namespace
