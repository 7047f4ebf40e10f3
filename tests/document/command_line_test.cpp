/*
 * Checks what ReadCommandLine makes of the arguments: the kind of run, the folder or connection it
 * names, or the message of a refusal. Each test gets a temporary folder of its own, which is also
 * the current one, so that relative names in the tables of cases resolve there. The arguments are
 * given without the program's name.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A folder with a register, another file, and a folder whose name begins with a dash.
class TCommandLineFolder : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::filesystem::temp_directory_path() / "orvel-args-XXXXXX";
        // mkdtemp writes the name it chose over the X's, so pattern holds the real path from here
        // on.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The temporary folder may be reached through a symbolic link. Expected folders are
        // compared as text, so the root is resolved before any path is built from it.
        root_ = std::filesystem::canonical(pattern);
        office_ = root_ / "Папка инспектора";
        std::filesystem::create_directories(office_);
        std::filesystem::create_directories(root_ / "-old");
        // Empty files are enough: the cases tell a register from another file by its name.
        std::ofstream(office_ / "baza.txt") << "";
        std::ofstream(office_ / "notes.txt") << "";
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
    }
    void TearDown() override {
        // Left before it is removed, or the process would stand in a deleted folder and the next
        // SetUp could not read the current path.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(root_);
    }

    std::filesystem::path root_;
    std::filesystem::path office_;
    std::filesystem::path previous_;
};

using TKind = TCommandLine::TKind;

TEST_F(TCommandLineFolder, NamesTheRegistersFolder) {
    // No argument gives an empty folder, and a register file gives the folder that holds it. After
    // "--" the name "-old" is a folder; without it, the same word is refused as an unknown option
    // in the test of refusals below.
    const struct {
        std::vector<std::string> arguments;
        std::string folder;
    } cases[] = {
        {{}, ""},
        {{office_.string()}, office_.string()},
        {{(office_ / "baza.txt").string()}, office_.string()},
        {{"Папка инспектора/baza.txt"}, office_.string()},  // relative: made absolute
        {{"Папка инспектора/../Папка инспектора/"}, office_.string()},
        {{"--", "-old"}, (root_ / "-old").string()},
    };
    for (const auto& c : cases) {
        const TCommandLine line = ReadCommandLine(c.arguments);
        EXPECT_EQ(line.kind, TKind::Run) << line.message;
        EXPECT_EQ(line.folder, c.folder);
    }
}

TEST_F(TCommandLineFolder, HelpAndVersion) {
    EXPECT_EQ(ReadCommandLine({"--help"}).kind, TKind::Help);
    // Help is given even when a valid folder comes before the option.
    EXPECT_EQ(ReadCommandLine({office_.string(), "-h"}).kind, TKind::Help);
    EXPECT_EQ(ReadCommandLine({"--version"}).kind, TKind::Version);
    EXPECT_NE(UsageText("orvel").find("Usage: orvel [FOLDER | FILE]"), std::string::npos);
}

// The connection goes on exactly as given: the server's library reads it, and it may hold a
// password.
TEST_F(TCommandLineFolder, NamesTheServersConnection) {
    const struct {
        std::vector<std::string> arguments;
        TKind kind;
        std::string connection;
    } cases[] = {
        {{"--server", "host=/run/pg dbname=office password='a b'"},
         TKind::Run,
         "host=/run/pg dbname=office password='a b'"},
        {{"--server", "postgresql://clerk@db.office/orvel"},
         TKind::Run,
         "postgresql://clerk@db.office/orvel"},
        {{"--init-server", "service=office"}, TKind::InitServer, "service=office"},
        {{"--verify-log", "dbname=orvel"}, TKind::VerifyLog, "dbname=orvel"},
    };
    for (const auto& c : cases) {
        const TCommandLine line = ReadCommandLine(c.arguments);
        EXPECT_EQ(line.kind, c.kind) << line.message;
        EXPECT_EQ(line.connection, c.connection);
        // A connection never fills the folder too, even where its text holds slashes.
        EXPECT_EQ(line.folder, "");
    }
    EXPECT_NE(UsageText("orvel").find("--server CONNINFO"), std::string::npos);
}

TEST_F(TCommandLineFolder, RefusesWhatNamesNoRegisterAndCreatesNothing) {
    // Messages repeat the argument as it was typed, not made absolute. Of "a" and "b" the second
    // is blamed although neither exists, so the count is judged before the disk is looked at. The
    // slash after notes.txt asks for a folder, hence "Not a directory" and not the message about
    // the register's name.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"absent"}, "absent: No such file or directory"},
        {{"absent/baza.txt"}, "absent/baza.txt: No such file or directory"},
        {{(office_ / "notes.txt").string()},
         (office_ / "notes.txt").string() +
             ": not a folder, and not a register file named \"baza.txt\""},
        {{"Папка инспектора/notes.txt/"}, "Папка инспектора/notes.txt/: Not a directory"},
        {{"a", "b"}, "b: one folder or file only (try --help)"},
        {{"--frobnicate"}, "--frobnicate: unknown option (try --help)"},
        {{"-old"}, "-old: unknown option (try --help)"},
        {{""}, "\"\": an empty name"},
        {{"--server"}, "--server: a connection string, URI or service name is wanted (try --help)"},
        {{"--init-server", ""},
         "--init-server: a connection string, URI or service name is wanted (try --help)"},
        {{"--server", "dbname=office", office_.string()},
         "--server: takes its connection alone, with no folder or file (try --help)"},
        {{office_.string(), "--server", "dbname=office"},
         "--server: takes its connection alone, with no folder or file (try --help)"},
    };
    // Counts everything below the root, four entries after SetUp; the same count after the loop
    // shows that no refused name, such as "absent", was created.
    const auto before = std::distance(std::filesystem::recursive_directory_iterator(root_), {});
    for (const auto& c : cases) {
        const TCommandLine line = ReadCommandLine(c.arguments);
        EXPECT_EQ(line.kind, TKind::Refused);
        EXPECT_EQ(line.message, c.message);
    }
    EXPECT_EQ(std::distance(std::filesystem::recursive_directory_iterator(root_), {}), before);
    EXPECT_EQ(TCommandLine::kRefusedStatus, 2);
}

}  // namespace
