// First, simple version of the data-file routines; replaced by the full one.
#include "files/Files.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "files/InOutError.h"
#include "registry/CaseMap.h"

namespace {

constexpr std::size_t kRecordSize = 258;
constexpr std::array<std::size_t, kFieldCount> kCapacity{20, 20, 10, 10, 10, 40, 40, 100};

[[noreturn]] void Fail() {
    throw EInOutError(errno == ENOENT ? 2 : errno == EACCES ? 5 : errno);
}

std::string ReadAll(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        Fail();
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& name, const std::string& bytes) {
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) {
        Fail();
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) {
        throw EInOutError(101);
    }
}

void PutRecord(std::string& record, const std::array<std::string, kFieldCount>& values,
               std::string& out) {
    std::size_t offset = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        const std::size_t n = std::min(values[i].size(), kCapacity[i]);
        record[offset] = static_cast<char>(n);
        record.replace(offset + 1, n, values[i], 0, n);
        offset += 1 + kCapacity[i];
    }
    out += record;
}

std::array<std::string, kFieldCount> SplitLine(std::string_view line) {
    std::array<std::string, kFieldCount> v;
    for (int i = 0; i < kFieldCount - 1; ++i) {
        const auto blank = line.find(' ');
        if (blank == std::string_view::npos) {
            break;
        }
        v[i] = line.substr(0, blank);
        line.remove_prefix(blank + 1);
    }
    v[kFieldCount - 1] = line;
    return v;
}

}  // namespace

void OpenTypeFile(TTypeFile& TypeFile) {
    TypeFile.name = kTypeFileName;
    WriteAll(TypeFile.name, {});
}

void ImportBaseFile(TBaseFile& BaseFile, TTypeFile& TypeFile, TProgress*) {
    const std::string text = ReadAll(BaseFile.name);
    std::string record(kRecordSize, '\0');
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] != 26) {
        std::string line;
        bool skipping = false;
        while (pos < text.size() && text[pos] != '\n') {
            const char c = text[pos++];
            if (c == 26) {
                if (skipping) {
                    pos = text.size();
                    break;
                }
                skipping = true;
            } else if (c != '\r' && !skipping) {
                line += c;
            }
        }
        if (pos < text.size()) {
            ++pos;
        }
        auto v = SplitLine(line);
        for (int i : {0, 1, 2}) {
            v[i] = UpperCase(v[i]);
        }
        for (int i : {5, 6, 7}) {
            v[i] = CapitalizeWords(v[i]);
        }
        PutRecord(record, v, out);
    }
    WriteAll(TypeFile.name, out);
}

void LoadTypeFile(TTypeFile& TypeFile, std::unique_ptr<Torvel>& AutoBase, TProgress*) {
    const std::string bytes = ReadAll(TypeFile.name);
    AutoBase = std::make_unique<Torvel>();
    for (std::size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
        TValueViews values;
        std::size_t offset = at;
        for (int i = 0; i < kFieldCount; ++i) {
            const std::size_t n =
                std::min<std::size_t>(static_cast<unsigned char>(bytes[offset]), kCapacity[i]);
            values[i] = std::string_view(bytes).substr(offset + 1, n);
            offset += 1 + kCapacity[i];
        }
        AutoBase->Add(values);
    }
}

void SaveBaseFiles(TBaseFile& BaseFile, TTypeFile& TypeFile, const Torvel& AutoBase,
                   TProgress*) {
    std::string record(kRecordSize, '\0');
    std::string records;
    std::string text;
    for (std::int32_t i = 0; i < AutoBase.Count(); ++i) {
        std::array<std::string, kFieldCount> v;
        for (int f = 0; f < kFieldCount; ++f) {
            v[f] = AutoBase.Get(i, static_cast<TField>(f));
            text += v[f];
            text += f + 1 < kFieldCount ? " " : "\r\n";
        }
        PutRecord(record, v, records);
    }
    WriteAll(TypeFile.name.empty() ? kTypeFileName : TypeFile.name, records);
    WriteAll(BaseFile.name, text);
}
