#include "files/Paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TPathCase {
    const char* name;
    std::string path;
    std::string baseName;
    std::string folder;
    std::string lockFile;
};

class TPaths : public testing::TestWithParam<TPathCase> {};

TEST_P(TPaths, TakesThePathApartAndPutsTheSiblingBesideIt) {
    const TPathCase& c = GetParam();
    EXPECT_EQ(BaseNameOf(c.path), c.baseName);
    EXPECT_EQ(FolderOf(c.path), c.folder);
    EXPECT_EQ(HiddenSibling(c.path, "lock"), c.lockFile);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TPaths,
    testing::Values(TPathCase{"BareName", "baza.txt", "baza.txt", ".", ".baza.txt.lock"},
                    TPathCase{"Relative", "office/baza.txt", "baza.txt", "office",
                              "office/.baza.txt.lock"},
                    TPathCase{"Absolute", "/data/office/baza.txt", "baza.txt", "/data/office",
                              "/data/office/.baza.txt.lock"},
                    TPathCase{"InTheRoot", "/baza.txt", "baza.txt", "/", "/.baza.txt.lock"}),
    [](const testing::TestParamInfo<TPathCase>& info) { return info.param.name; });

}  // namespace
