/*
 * Checks how FindPlateRepeats groups entries that carry the same plate, against positions written
 * by hand and against the groups a Python script finds in the same data. PythonGroups dumps a
 * register to a temporary file and runs the script on it, and GroupLines turns a result into the
 * same text so that the two can be compared whole. Further tests cover registers without repeats
 * and a progress callback that throws. The comparison needs /usr/bin/python3 on the machine.
 */
#include "registry/PlateRepeats.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "common/Cp1251Literal.h"
#include "registry/AutoArray.h"
#include "registry/FindFold.h"
#include "tools/BazaGenerator.h"

namespace {

// Only number and region vary, so no other field can account for a difference in grouping.
void AddPlate(Torvel& registry, const std::string& number, const std::string& region) {
    registry.Add("ВАЗ"_cp1251, "белый"_cp1251, number, region, "2008", "x", "x", "x");
}

// The groups as the Python script prints them: one line per group, positions by blanks.
std::string GroupLines(const TPlateRepeats& repeats) {
    std::string lines;
    for (std::size_t group = 0; group < repeats.starts.size(); ++group) {
        // A group ends where the next one starts, and the last ends with entries. Starts {0, 3, 5}
        // over seven entries give the ranges 0-3, 3-5 and 5-7, each without its end.
        const std::size_t end =
            group + 1 < repeats.starts.size() ? repeats.starts[group + 1] : repeats.entries.size();
        for (std::size_t at = repeats.starts[group]; at < end; ++at) {
            lines += std::to_string(repeats.entries[at]) + (at + 1 < end ? " " : "\n");
        }
    }
    return lines;
}

std::string PythonGroups(const Torvel& registry) {
    // The process id keeps test processes running at the same time from sharing a file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("plates-" + std::to_string(::getpid()) + ".txt");
    {
        // Binary mode writes the bytes unchanged, and the enclosing block closes the file, so its
        // text is flushed before the script opens it.
        std::ofstream out(path, std::ios::binary);
        for (std::int32_t i = 0; i < registry.Count(); ++i) {
            // Entries with an empty number get a line too, which keeps line positions equal to
            // entry indexes.
            out << registry.View(i, TField::Number) << '\t' << registry.View(i, TField::Region)
                << '\n';
        }
    }
    const std::string command =
        std::string("/usr/bin/python3 ") + ORVEL_GROUP_PLATES + " " + path.string();
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        throw std::runtime_error("cannot start " + command);
    }
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, got);
    }
    // Waits for the script to end, so the file is removed only after it has been read. A failing
    // exit status fails the test, but the output is still returned.
    EXPECT_EQ(::pclose(pipe), 0) << command;
    std::filesystem::remove(path);
    return output;
}

TEST(PlateRepeats, GroupsWhatTheFindWouldTakeForOnePlate) {
    Torvel registry;
    AddPlate(registry, "А123ВС"_cp1251, "77");  // 0
    AddPlate(registry, "В456ОР"_cp1251, "50");  // 1
    AddPlate(registry, "A123BC", "77");         // 2: Latin look-alikes
    AddPlate(registry, "А123ВС"_cp1251, "50");  // 3: another region
    AddPlate(registry, "в456ор"_cp1251, "50");  // 4: small letters
    AddPlate(registry, "А123ВС"_cp1251, "77");  // 5
    AddPlate(registry, "Б123ВС"_cp1251, "77");  // 6: no look-alike of А
    AddPlate(registry, "", "77");               // 7: no number
    AddPlate(registry, "", "77");               // 8
    AddPlate(registry, "Ё001ЕЕ"_cp1251, "77");  // 9: ё is е
    AddPlate(registry, "Е001ЕЕ"_cp1251, "77");  // 10
    const TPlateRepeats repeats = FindPlateRepeats(registry);
    // Groups follow their first entries 0, 1 and 9, and positions rise within each. Entries 7 and
    // 8 are identical yet absent, because an empty number forms no group.
    EXPECT_EQ(repeats.entries, (std::vector<std::int32_t>{0, 2, 5, 1, 4, 9, 10}));
    EXPECT_EQ(repeats.starts, (std::vector<std::size_t>{0, 3, 5}));
    EXPECT_EQ(GroupLines(repeats), PythonGroups(registry));
}

TEST(PlateRepeats, NoneInARegisterOfDifferentPlates) {
    Torvel registry;
    EXPECT_TRUE(FindPlateRepeats(registry).entries.empty());
    AddPlate(registry, "А123ВС"_cp1251, "77");
    // The number is the same, but 77 and 177 are different regions, so the two stay apart.
    AddPlate(registry, "А123ВС"_cp1251, "177");
    const TPlateRepeats repeats = FindPlateRepeats(registry);
    EXPECT_TRUE(repeats.entries.empty());
    EXPECT_EQ(repeats.Groups(), 0);
}

// A generated register large enough for two threads, with plates typed in both alphabets and
// both cases here and there.
TEST(PlateRepeats, AgreesWithAPlainGroupingOnAGeneratedRegister) {
    Torvel registry;
    constexpr std::uint64_t kCount = 120'000;
    for (std::uint64_t i = 0; i < kCount; ++i) {
        auto v = bazagen::EntryValues(5, i);
        for (char& c : v[2]) {
            for (const auto& [small, latin] : findfold::kPlateLookAlikes) {
                // In CP1251 the letters а to я lie 0x20 above their capitals, as in ASCII: 0xE0
                // becomes 0xC0, and Latin 0x61 becomes 0x41.
                const auto capital = static_cast<unsigned char>(small - 0x20);
                // Entry 77 divides by both 7 and 11 and takes the Latin letter, as this branch
                // comes first. A changed character equals no Cyrillic capital any more, so the
                // remaining pairs leave it alone.
                if (static_cast<unsigned char>(c) == capital && i % 7 == 0) {
                    c = static_cast<char>(latin - 0x20);  // the Latin capital
                } else if (static_cast<unsigned char>(c) == capital && i % 11 == 0) {
                    c = static_cast<char>(small);
                }
            }
        }
        registry.Add(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    }
    const TPlateRepeats repeats = FindPlateRepeats(registry);
    // Without this, two empty texts would pass the comparison below.
    EXPECT_GT(repeats.Groups(), 10);
    EXPECT_EQ(GroupLines(repeats), PythonGroups(registry));
}

TEST(PlateRepeats, AStoppedScanComesOutWithWhatStoppedIt) {
    Torvel registry;
    for (std::uint64_t i = 0; i < 100'000; ++i) {
        const auto v = bazagen::EntryValues(5, i);
        registry.Add(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    }
    int reports = 0;
    EXPECT_THROW(FindPlateRepeats(registry,
                                  [&reports](std::uint64_t, std::uint64_t) {
                                      // The first report returns normally, so the exception comes
                                      // from a scan already under way; the register must be large
                                      // enough to bring a second report.
                                      if (++reports == 2) {
                                          throw std::runtime_error("stopped");
                                      }
                                  }),
                 std::runtime_error);
}

}  // namespace
