/*
 * Checks how the path functions split a path into folder and name and how they place other files
 * beside it. One parameterised test sends each path of the table at the end through four
 * functions, and a plain test covers joining a folder and a name.
 */
#include "os/Paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TPathCase {
    const char* name;
    std::string path;
    std::string baseName;
    std::string folder;
    std::string lockFile;
    std::string typeFile;
};

class TPaths : public testing::TestWithParam<TPathCase> {};

TEST_P(TPaths, TakesThePathApartAndPutsTheSiblingBesideIt) {
    const TPathCase& c = GetParam();
    EXPECT_EQ(BaseNameOf(c.path), c.baseName);
    EXPECT_EQ(FolderOf(c.path), c.folder);
    EXPECT_EQ(HiddenSibling(c.path, "lock"), c.lockFile);
    EXPECT_EQ(SiblingOf(c.path, "typefile"), c.typeFile);
}

TEST(InFolder, PutsTheNameInTheFolderOrLeavesItBare) {
    // An empty folder adds no slash, and one that ends in a slash, the root included, gets no
    // second.
    EXPECT_EQ(InFolder("", "baza.txt"), "baza.txt");
    EXPECT_EQ(InFolder("office", "baza.txt"), "office/baza.txt");
    EXPECT_EQ(InFolder("/data/office/", "baza.txt"), "/data/office/baza.txt");
    EXPECT_EQ(InFolder("/", "baza.txt"), "/baza.txt");
}

// A bare name has the folder ".", yet its siblings come without a leading "./".
INSTANTIATE_TEST_SUITE_P(
    Paths, TPaths,
    testing::Values(
        TPathCase{"BareName", "baza.txt", "baza.txt", ".", ".baza.txt.lock", "typefile"},
        TPathCase{"Relative", "office/baza.txt", "baza.txt", "office", "office/.baza.txt.lock",
                  "office/typefile"},
        TPathCase{"Absolute", "/data/office/baza.txt", "baza.txt", "/data/office",
                  "/data/office/.baza.txt.lock", "/data/office/typefile"},
        TPathCase{"InTheRoot", "/baza.txt", "baza.txt", "/", "/.baza.txt.lock", "/typefile"}),
    [](const testing::TestParamInfo<TPathCase>& info) { return info.param.name; });

}  // namespace
