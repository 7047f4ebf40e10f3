#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "files/Files.h"
#include "os/InOutError.h"

// The code of the EInOutError the action raised; 0 for none.
inline int CodeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EInOutError& error) {
        return error.Code();
    }
    return 0;
}

inline std::string Repeat(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

inline std::string Fixture(const std::string& name) {
    return ReadBytes(std::filesystem::path(ORVEL_FIXTURES) / name);
}

inline std::set<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// What the Open command does with the files: "typefile" made anew from "baza.txt", then read.
inline void OpenRegister(TBaseFile& base, TTypeFile& types, std::unique_ptr<Torvel>& registry) {
    OpenBaseFiles(base, types, registry);
}

// The register of the working folder's "baza.txt", opened as the Open command opens it.
inline std::unique_ptr<Torvel> OpenWorkingRegister() {
    TBaseFile base{kBaseFileName};
    TTypeFile types;
    std::unique_ptr<Torvel> registry;
    OpenRegister(base, types, registry);
    return registry;
}

// Runs each test in a fresh empty folder that is the working directory, as the program's
// data files are named relative to it.
class TWorkFolder : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "orvel-files-XXXXXX");
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path folder_;
};
