/*
 * Checks the generator of registry lines against a stored sample, in pieces against a whole, and
 * value by value against the limits of each field. A line depends only on the seed and its index.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/BazaGenerator.h"

namespace {

std::string Generated(std::uint64_t seed, std::uint64_t count) {
    std::string lines;
    bazagen::AppendLines(lines, seed, count);
    return lines;
}

// The generated files are shared between machines and runs: the same seed must give the
// same bytes everywhere and forever.
TEST(BazaGenerator, SameSeedGivesTheSameBytes) {
    // Binary mode keeps the CR LF line ends as they are in the file.
    std::ifstream fixture(ORVEL_REGISTRY_FIXTURES "/generated_seed7_3.txt", std::ios::binary);
    ASSERT_TRUE(fixture);
    const std::string expected{std::istreambuf_iterator<char>(fixture), {}};
    EXPECT_EQ(Generated(7, 3), expected);
    EXPECT_NE(Generated(8, 3), expected);
}

TEST(BazaGenerator, LinesAreChunkable) {
    std::string pieces;
    bazagen::AppendLines(pieces, 3, 40);
    // The last argument is the index of the first line, so 40 lines and then 60 from index 40 must
    // equal 100 made at once.
    bazagen::AppendLines(pieces, 3, 60, 40);
    EXPECT_EQ(pieces, Generated(3, 100));
}

// Every line must split back into the values it was made from and fit "typefile".
TEST(BazaGenerator, ValuesFitTheFileFormats) {
    const std::size_t capacity[] = {20, 20, 10, 10, 10, 40, 40, 100};
    std::size_t emptyValues = 0;
    std::size_t bytes = 0;
    const std::uint64_t count = 5000;
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto values = bazagen::EntryValues(11, i);
        std::string line;
        bazagen::AppendLines(line, 11, 1, i);
        bytes += line.size();
        std::string joined;
        for (std::size_t v = 0; v < values.size(); ++v) {
            EXPECT_LE(values[v].size(), capacity[v]) << i << ":" << v;
            // Blanks separate the values, so only the last one, the address, may contain them.
            EXPECT_EQ(values[v].find_first_of(v < 7 ? std::string(" \r\n\x1A") : "\r\n\x1A"),
                      std::string::npos)
                << i << ":" << v;
            emptyValues += values[v].empty() ? 1 : 0;
            joined += (v > 0 ? " " : "") + values[v];
        }
        EXPECT_EQ(line, joined + "\r\n") << i;
    }
    EXPECT_GT(emptyValues, 0U);
    // Some values must be empty, but fewer than 500 of the 40,000.
    EXPECT_LT(emptyValues, count / 10);
    const double lineBytes = static_cast<double>(bytes) / count;
    EXPECT_GT(lineBytes, 85.0);
    EXPECT_LT(lineBytes, 115.0);
}

}  // namespace
