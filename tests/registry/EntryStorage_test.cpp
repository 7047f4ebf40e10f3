// How the registry holds its entries: values of every length, writes that move an entry,
// values read from the registry written back into it, and the fingerprints behind Matches.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "registry/AutoArray.h"
#include "registry/ShortCopy.h"

namespace {

std::vector<std::string> Values(const Torvel& registry, std::int32_t index) {
    std::vector<std::string> values;
    for (int f = 0; f < kFieldCount; ++f) {
        values.push_back(registry.Get(index, static_cast<TField>(f)));
    }
    return values;
}

// Region and year are stored unchanged, so any bytes of any length come back as written.
TEST(EntryStorage, ValuesOfEveryLengthComeBackWhole) {
    Torvel registry;
    const std::vector<std::size_t> lengths{0,  1,   15,  16,  31,  32,    63,
                                           64, 127, 128, 255, 256, 70'000};
    for (const std::size_t region : lengths) {
        for (const std::size_t tex : {std::size_t{0}, std::size_t{15}, std::size_t{16}}) {
            registry.Add("M", "", "", std::string(region, '7'), std::string(tex, '\xFF'), "", "",
                         std::string(region % 128, 'a'));
        }
    }
    std::int32_t index = 0;
    for (const std::size_t region : lengths) {
        for (const std::size_t tex : {std::size_t{0}, std::size_t{15}, std::size_t{16}}) {
            SCOPED_TRACE(std::to_string(region) + " " + std::to_string(tex));
            EXPECT_EQ(registry.GetModel(index), "M");
            EXPECT_EQ(registry.GetRegion(index), std::string(region, '7'));
            EXPECT_EQ(registry.GetTex(index), std::string(tex, '\xFF'));
            EXPECT_EQ(registry.GetAdress(index).size(), region % 128);
            ++index;
        }
    }
}

TEST(EntryStorage, AWriteChangesItsEntryAlone) {
    Torvel registry;
    for (int i = 0; i < 100; ++i) {
        registry.Add("m" + std::to_string(i), "c", "n", "r", "t", "s", "f", "a");
    }
    const Torvel before = registry;
    registry.SetRegion(50, std::string(1000, 'r'));
    registry.SetAdress(50, "x");
    registry.SetModel(51, "short");
    for (std::int32_t i = 0; i < registry.Count(); ++i) {
        if (i == 50 || i == 51) {
            continue;
        }
        ASSERT_EQ(Values(registry, i), Values(before, i)) << i;
    }
    EXPECT_EQ(
        Values(registry, 50),
        (std::vector<std::string>{"M50", "C", "N", std::string(1000, 'r'), "t", "S", "F", "X"}));
    EXPECT_EQ(registry.GetModel(51), "SHORT");
    EXPECT_EQ(Values(before, 50)[3], "r");  // a copy keeps its own text
}

// The text of the registry may move while a value read from it is written back.
TEST(EntryStorage, ValuesReadFromTheRegistryCanBeWrittenBack) {
    Torvel registry;
    registry.Add("model", "color", "number", "region", "tex", "surname", "name", "adress");
    for (int i = 0; i < 20'000; ++i) {
        registry.Add(registry.Views(i));
        registry.SetAdress(i, registry.View(i + 1, TField::Surname));
    }
    EXPECT_EQ(Values(registry, 20'000),
              (std::vector<std::string>{"MODEL", "Color", "NUMBER", "region", "tex", "Surname",
                                        "Name", "Adress"}));
    EXPECT_EQ(registry.GetAdress(19'999), "Surname");
}

// A value in its field's normal form is stored by AddNormal exactly as by Add.
TEST(EntryStorage, AddNormalStoresWhatAddStores) {
    std::mt19937 random(11);
    static const std::string alphabet("aZ\xE0\xC0\xB8\xA8 -.\x01", 10);
    Torvel added;
    Torvel addedNormal;
    for (int n = 0; n < 2000; ++n) {
        std::array<std::string, kFieldCount> normal;
        TValueViews views;
        for (int f = 0; f < kFieldCount; ++f) {
            std::string value;
            for (std::size_t i = random() % 12; i > 0; --i) {
                value += alphabet[random() % alphabet.size()];
            }
            normal[f] = NormalizeValue(static_cast<TField>(f), value);
            views[f] = normal[f];
        }
        added.Add(views);
        addedNormal.AddNormal(views);
        ASSERT_EQ(Values(addedNormal, n), Values(added, n)) << n;
    }
}

// AddRoomyNormal copies sixteen bytes at a time and may write past a value: the entries, their
// fingerprints and the text they take are those of AddNormal, at every length around sixteen
// and thirty-two, for values that fit a six-byte header and for those that do not, with a
// value normalised by its rule, and whatever the bytes after each value are.
TEST(EntryStorage, AddRoomyNormalStoresWhatAddNormalStores) {
    std::mt19937 random(16);
    static const std::string alphabet("aZ\xE0\xC0\xB8\xA8\x80 -.", 10);
    Torvel plain;
    Torvel roomy;
    for (int n = 0; n < 3000; ++n) {
        // The values back to back, each followed by sixteen bytes of noise, as in a record.
        std::string bytes;
        std::array<std::size_t, kFieldCount> starts{};
        std::array<std::size_t, kFieldCount> sizes{};
        for (int f = 0; f < kFieldCount; ++f) {
            const std::size_t size = n % 50 == 0 ? 100 + random() % 200 : random() % 40;
            starts[f] = bytes.size();
            sizes[f] = size;
            for (std::size_t i = 0; i < size + 16; ++i) {
                bytes += i < size ? alphabet[random() % alphabet.size()]
                                  : static_cast<char>(random() % 256);
            }
        }
        TValueViews views;
        for (int f = 0; f < kFieldCount; ++f) {
            views[f] = std::string_view(bytes).substr(starts[f], sizes[f]);
            if (f != static_cast<int>(TField::Color)) {  // the one left to its rule
                const std::string normal = NormalizeValue(static_cast<TField>(f), views[f]);
                bytes.replace(starts[f], normal.size(), normal);  // never longer: in place
                sizes[f] = normal.size();
                views[f] = std::string_view(bytes).substr(starts[f], sizes[f]);
            }
        }
        const auto color = static_cast<std::uint8_t>(1U << static_cast<int>(TField::Color));
        views[1] = KeptPart(TField::Color, views[1]);
        plain.AddNormal(views, color);
        roomy.AddRoomyNormal(views, color);
        ASSERT_EQ(Values(roomy, n), Values(plain, n)) << n;
        ASSERT_EQ(roomy.MemoryBytes(), plain.MemoryBytes()) << n;
        TValueViews criteria{};
        criteria[n % kFieldCount] = plain.View(n, static_cast<TField>(n % kFieldCount));
        ASSERT_EQ(roomy.Matches(n, criteria), plain.Matches(n, criteria)) << n;
        ASSERT_TRUE(roomy.Matches(n, plain.Views(n))) << n;
    }
}

// Fingerprints only let Matches skip entries quickly: over values of few letters, where many
// fingerprints agree by chance, every answer is still that of a plain comparison.
TEST(EntryStorage, MatchesAgreesWithAPlainComparison) {
    std::mt19937 random(5);
    Torvel registry;
    std::vector<std::array<std::string, kFieldCount>> stored;
    for (int n = 0; n < 3000; ++n) {
        std::array<std::string, kFieldCount> values;
        for (int f = 0; f < kFieldCount; ++f) {
            values[f] = std::string(random() % 3, static_cast<char>('0' + random() % 4));
        }
        registry.Add(values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                     values[7]);
        stored.push_back(values);
    }
    for (int q = 0; q < 300; ++q) {
        const auto& wanted = stored[random() % stored.size()];
        TValueViews criteria{};
        const int first = static_cast<int>(random() % kFieldCount);
        const int second = static_cast<int>(random() % kFieldCount);
        criteria[3] = wanted[3];
        criteria[first] = registry.View(static_cast<std::int32_t>(random() % stored.size()),
                                        static_cast<TField>(first));
        criteria[second] = wanted[second];
        for (std::int32_t i = 0; i < registry.Count(); ++i) {
            bool plain = true;
            for (int f = 0; f < kFieldCount; ++f) {
                plain = plain && (criteria[f].empty() ||
                                  registry.View(i, static_cast<TField>(f)) == criteria[f]);
            }
            ASSERT_EQ(registry.Matches(i, criteria), plain) << "query " << q << ", entry " << i;
        }
    }
}

// Every length an entry's value can have, and the bytes around the copy left alone.
TEST(EntryStorage, ShortCopiesCopyExactlyTheirBytes) {
    std::string source(300, '\0');
    for (std::size_t i = 0; i < source.size(); ++i) {
        source[i] = static_cast<char>(i * 7 + 1);
    }
    for (std::size_t size = 0; size <= 260; ++size) {
        std::string target(size + 32, '#');
        CopyShort(target.data() + 16, source.data() + 3, size);
        EXPECT_EQ(target, std::string(16, '#') + source.substr(3, size) + std::string(16, '#'))
            << size;
    }
}

}  // namespace
