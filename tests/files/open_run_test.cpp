// Open and Save as the windows run them: the text converted in runs of lines on two threads,
// the files written on threads of their own. Failures and a stop by the user must end them as
// the same steps one after another would.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>

#include "FilesTestSupport.h"
#include "files/BaseText.h"
#include "files/Files.h"
#include "files/Import.h"
#include "files/LineChunks.h"
#include "files/TypeRecord.h"
#include "os/ContentHash.h"
#include "os/FileIo.h"
#include "os/InOutError.h"
#include "os/Progress.h"
#include "os/SysCalls.h"

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;

using TOpenRun = TWorkFolder;

// Reads and writes that fail from a given call on, counted per kind.
class TFailingCalls : public TSysCalls {
public:
    TFailingCalls(int goodReads, int goodWrites) : goodReads_(goodReads), goodWrites_(goodWrites) {}
    ssize_t Read(int fd, void* buffer, std::size_t size) override {
        if (goodReads_-- <= 0) {
            errno = EIO;
            return -1;
        }
        return TSysCalls::Read(fd, buffer, size);
    }
    ssize_t Write(int fd, const void* buffer, std::size_t size) override {
        if (goodWrites_.fetch_sub(1) <= 0) {
            errno = ENOSPC;
            return -1;
        }
        return TSysCalls::Write(fd, buffer, size);
    }

private:
    int goodReads_;                // the reading thread's
    std::atomic<int> goodWrites_;  // the writing thread's
};

class TStopAt : public TProgress {
public:
    explicit TStopAt(int report) : left_(report) {}
    void Report(std::uint64_t, std::uint64_t) override {
        if (--left_ == 0) {
            throw ECancelled();
        }
    }

private:
    int left_;
};

// Lines of every length up to a few hundred bytes, so that lines and records cross the
// blocks of the reader and of the writer everywhere.
std::string ManyLines(std::size_t bytes) {
    std::string text;
    for (std::size_t n = 0; text.size() < bytes; ++n) {
        text += "m" + std::to_string(n) + " c n r t s f " + std::string(n % 300, 'a');
        text += n % 2 == 0 ? "\r\n" : "\n";
    }
    return text;
}

// The records of the text as the rules make them, from the text read at once.
std::string RecordsOf(const std::string& text) {
    TBaseTextReader reader(text);
    TAutoRecord record{};
    std::string records;
    std::string_view line;
    while (reader.Next(line)) {
        StoreImportedValues(record, SplitLine(line));
        records.append(record.data(), record.size());
    }
    return records;
}

std::unique_ptr<Torvel> PreviousRegistry() {
    auto registry = std::make_unique<Torvel>();
    registry->Add("OLD", "", "", "", "", "", "", "entry");
    return registry;
}

void ExpectPrevious(const std::unique_ptr<Torvel>& registry) {
    ASSERT_TRUE(registry);
    EXPECT_EQ(registry->Count(), 1);
    EXPECT_EQ(registry->GetModel(0), "OLD");
}

void Open(std::unique_ptr<Torvel>& registry, TProgress* progress = nullptr) {
    TBaseFile base{kBaseFileName};
    TTypeFile types;
    OpenBaseFiles(base, types, registry, progress);
}

TEST_F(TOpenRun, LinesAcrossBlocksAndALineLongerThanABlockReadAsAWhole) {
    std::string text = ManyLines(2 * kBlock + 12345);
    text += "long " + std::string(3 * kBlock, 'x') + "\r\n";
    text += ManyLines(kBlock / 2);
    text += "last\x1Askipped\r\n\x1Anot read";
    WriteBytes(kBaseFileName, text);

    std::unique_ptr<Torvel> registry;
    Open(registry);
    const std::string records = RecordsOf(text);
    EXPECT_EQ(ReadBytes(kTypeFileName), records);
    ASSERT_EQ(static_cast<std::size_t>(registry->Count()), records.size() / kRecordSize);
    EXPECT_EQ(registry->GetAdress(registry->Count() - 1), "Last");
}

// The three routines one after the other give the registry and the files that Open gives.
TEST_F(TOpenRun, OpenGivesWhatTheThreeRoutinesGive) {
    std::string text = ManyLines(kBlock + 777);
    text += "  \t mixed\tCASE ёлки Ёлки \x01\x02 " + std::string(39, 'q') + "  x " +
            std::string(99, 'w') + " \x05y\r\n\r\n";
    WriteBytes(kBaseFileName, text);
    std::unique_ptr<Torvel> opened;
    Open(opened);
    const std::string openedRecords = ReadBytes(kTypeFileName);

    TBaseFile base{kBaseFileName};
    TTypeFile types;
    std::unique_ptr<Torvel> loaded;
    OpenTypeFile(types);
    ImportBaseFile(base, types);
    LoadTypeFile(types, loaded);
    EXPECT_EQ(ReadBytes(kTypeFileName), openedRecords);
    ASSERT_EQ(opened->Count(), loaded->Count());
    for (std::int32_t i = 0; i < loaded->Count(); ++i) {
        std::string a;
        std::string b;
        opened->RowText(i, a);
        loaded->RowText(i, b);
        ASSERT_EQ(a, b) << "entry " << i;
    }
}

// "typefile" is written over in place: nothing of what it held before may outlast the Open,
// however its length compares with the new records'.
TEST_F(TOpenRun, TheTypefileHoldsTheNewRecordsOnlyWhateverItHeldBefore) {
    const std::string text = ManyLines(kBlock + 999);
    WriteBytes(kBaseFileName, text);
    const std::string records = RecordsOf(text);
    for (const std::size_t oldBytes :
         {std::size_t{0}, records.size() / 2 + 7, records.size(), 3 * records.size() + 5}) {
        SCOPED_TRACE(oldBytes);
        WriteBytes(kTypeFileName, std::string(oldBytes, 'o'));
        std::unique_ptr<Torvel> registry;
        Open(registry);
        EXPECT_EQ(ReadBytes(kTypeFileName), records);
    }
}

struct TOpenFault {
    const char* name;
    int goodReads;
    int goodWrites;
    int code;
};

// A write error comes first whenever its block was handed over before the read that failed,
// as it would have been written before that read.
TEST_F(TOpenRun, AFailureEndsOpenWithItsCodeAndKeepsThePreviousRegistry) {
    const TOpenFault faults[] = {
        {"the first read", 0, 1000, 5},
        {"a read after some blocks were written", 2, 1000, 5},
        {"the first write", 1000, 0, 101},
        {"a write after some blocks", 1000, 3, 101},
        {"a write before a read that fails too", 3, 0, 101},
    };
    WriteBytes(kBaseFileName, ManyLines(4 * kBlock));
    for (const TOpenFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        auto registry = PreviousRegistry();
        TFailingCalls calls(fault.goodReads, fault.goodWrites);
        const TSysCallsOverride failing(calls);
        EXPECT_EQ(CodeOf([&] { Open(registry); }), fault.code);
        ExpectPrevious(registry);
    }
}

TEST_F(TOpenRun, RecordsWrittenBeforeAFailedWriteStayInTheTypefileAndNothingElse) {
    const std::string text = ManyLines(2 * kBlock);
    WriteBytes(kBaseFileName, text);
    WriteBytes(kTypeFileName, std::string(8 * kBlock, 'o'));
    auto registry = PreviousRegistry();
    TFailingCalls calls(1000, 2);
    {
        const TSysCallsOverride failing(calls);
        EXPECT_EQ(CodeOf([&] { Open(registry); }), 101);
    }
    // Two runs of lines were written whole; the third write failed.
    const std::string left = ReadBytes(kTypeFileName);
    const std::string records = RecordsOf(text);
    EXPECT_GT(left.size(), 0U);
    EXPECT_LT(left.size(), records.size());
    EXPECT_EQ(left.size() % kRecordSize, 0U);
    EXPECT_TRUE(left == records.substr(0, left.size()));
}

TEST_F(TOpenRun, AStoppedOpenKeepsThePreviousRegistryAndLeavesOnlyNewRecords) {
    const std::string text = ManyLines(4 * kBlock);
    WriteBytes(kBaseFileName, text);
    WriteBytes(kTypeFileName, std::string(8 * kBlock, 'o'));
    auto registry = PreviousRegistry();
    TStopAt stop(1);
    EXPECT_THROW(Open(registry, &stop), ECancelled);
    ExpectPrevious(registry);
    const std::string left = ReadBytes(kTypeFileName);
    EXPECT_EQ(left, RecordsOf(text).substr(0, left.size()));
}

// What follows a byte 26 that ends the data is still read, for the hash: that read reports
// too, and can be stopped.
TEST_F(TOpenRun, TheReadAfterTheDataEndedCanBeStopped) {
    WriteBytes(kBaseFileName, "a b c\r\n\x1A" + ManyLines(4 * kBlock));
    auto registry = PreviousRegistry();
    TStopAt stop(3);
    EXPECT_THROW(Open(registry, &stop), ECancelled);
    ExpectPrevious(registry);
}

// Save writes each line in one piece where it fits the block and piece by piece where it
// does not: the text is the same either way, wherever the blocks end.
TEST_F(TOpenRun, SaveWritesLinesOfEveryLengthAcrossTheBlocks) {
    Torvel registry;
    std::string expected;
    for (int i = 0; i < 30'000; ++i) {
        const std::string address =
            i == 1000 ? std::string(3 * kBlock, 'x') : std::string(i % 300, 'y');
        registry.AddNormal({"M" + std::to_string(i), "C", "N", "R", "T", "", "F", address});
        expected += "M" + std::to_string(i) + " C N R T  F " + address + "\r\n";
    }
    TBaseFile base{kBaseFileName};
    TTypeFile types{kTypeFileName};
    SaveBaseFiles(base, types, registry);
    EXPECT_EQ(ReadBytes(kBaseFileName), expected);
}

TEST_F(TOpenRun, AStoppedSaveLeavesBothFilesAsTheyWere) {
    WriteBytes(kBaseFileName, "old\r\n");
    WriteBytes(kTypeFileName, std::string(kRecordSize, 'o'));
    Torvel registry;
    for (int i = 0; i < 200'000; ++i) {
        registry.Add("M", "", "", "", "", "", "", std::to_string(i));
    }
    for (const int report : {1, 4}) {  // in the middle, and the last moment before the swap
        SCOPED_TRACE(report);
        TStopAt stop(report);
        TBaseFile base{kBaseFileName};
        TTypeFile types{kTypeFileName};
        EXPECT_THROW(SaveBaseFiles(base, types, registry, &stop), ECancelled);
        EXPECT_EQ(ReadBytes(kBaseFileName), "old\r\n");
        EXPECT_EQ(ReadBytes(kTypeFileName), std::string(kRecordSize, 'o'));
        EXPECT_EQ(FolderEntries(Folder()), (std::set<std::string>{"baza.txt", "typefile"}));
    }
}

// The import in runs of lines on several threads, against the records one line after another
// would make and the registry a load of those records would build.
struct TImported {
    std::string records;
    std::unique_ptr<Torvel> registry = std::make_unique<Torvel>();
    std::uint64_t hash = 0;
};

TImported ImportInRuns(const TImportShape& shape) {
    TImported imported;
    TFd base(kBaseFileName, O_RDONLY);
    TFd types(kTypeFileName, O_RDWR | O_CREAT | O_TRUNC);
    TContentHash hash;
    ImportRecords(base, RegularFileSize(base), types, imported.registry.get(), nullptr, hash,
                  shape);
    types.Close();
    imported.records = ReadBytes(kTypeFileName);
    imported.hash = hash.Final();
    return imported;
}

void ExpectLoadedFrom(const Torvel& registry, const std::string& records) {
    Torvel loaded;
    for (std::size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
        loaded.Add(RecordValues(records.data() + at));
    }
    ASSERT_EQ(registry.Count(), loaded.Count());
    for (std::int32_t i = 0; i < loaded.Count(); ++i) {
        std::string a;
        std::string b;
        registry.RowText(i, a);
        loaded.RowText(i, b);
        ASSERT_EQ(a, b) << "entry " << i;
    }
}

std::string LongValues(std::size_t length) {
    std::string line;
    for (int f = 0; f < kFieldCount; ++f) {
        line += (f > 0 ? " " : "") + std::string(length, static_cast<char>('a' + f));
    }
    return line;
}

struct TRunsCase {
    const char* name;
    std::string text;
};

std::vector<TRunsCase> RunsCases() {
    std::string shortAfterLong = LongValues(120) + "\r\n";
    for (int i = 0; i < 300; ++i) {
        shortAfterLong +=
            "m c n r t s f " + std::to_string(i) + (i == 150 ? LongValues(7) : "") + "\r\n";
    }
    std::string ctrlZ = ManyLines(3000);
    ctrlZ += "cut\x1Ahere \x1Bstill one line\r\nnext\r\n\x1Anever " + ManyLines(2000);
    std::string ctrlZTwice = ManyLines(2000) + "a\x1A b \x1A c\r\n" + ManyLines(2000);
    std::string emptyLines = ManyLines(500) + std::string(5000, '\n') + ManyLines(500);
    return {
        {"the filler of a long value carried through the later runs", shortAfterLong},
        {"a line longer than many runs", ManyLines(700) + LongValues(900) + "\n" + ManyLines(700)},
        {"byte 26 ending the data in a later run", ctrlZ},
        {"byte 26 inside a line and again before its line feed", ctrlZTwice},
        {"thousands of empty lines", emptyLines},
        {"carriage returns alone, the last line without a line break",
         "a\rb c\r\rd\n" + ManyLines(2000) + "\r\rend"},
        {"an empty file", ""},
    };
}

// The runs are whole lines, at most one for every sixteen bytes of a run, and together the
// file; the hash has seen every byte.
TEST_F(TOpenRun, TheReaderCutsTheTextIntoRunsOfWholeLines) {
    const std::string text = ManyLines(900) + std::string(300, '\n') + LongValues(50) + "\r\n\n" +
                             ManyLines(300) + "end";
    WriteBytes(kBaseFileName, text);
    TFd base(kBaseFileName, O_RDONLY);
    TContentHash hash;
    TLineChunkReader reader(base, hash, 64);
    TLineChunk chunk;
    std::string joined;
    for (std::uint64_t index = 0; reader.Next(chunk); ++index) {
        const std::string_view run(chunk.text.get(), chunk.size);
        joined += run;
        ASSERT_EQ(chunk.end, joined.size());
        ASSERT_LE(std::count(run.begin(), run.end(), '\n'), 4) << "run " << index;
        if (joined.size() < text.size()) {
            ASSERT_TRUE(run.ends_with('\n')) << "run " << index;
        }
    }
    EXPECT_TRUE(joined == text);
    EXPECT_EQ(hash.Final(), TContentHash::Of(text));
}

TEST_F(TOpenRun, RunsOnSeveralThreadsGiveWhatOneLineAfterAnotherGives) {
    const TImportShape shapes[] = {{64, 3}, {1000, 2}, {1 << 16, 1}, {0, 6}, {}};
    for (const TRunsCase& test : RunsCases()) {
        SCOPED_TRACE(test.name);
        WriteBytes(kBaseFileName, test.text);
        const std::string records = RecordsOf(test.text);
        for (const TImportShape& shape : shapes) {
            SCOPED_TRACE(testing::Message()
                         << shape.chunkBytes << " bytes, " << shape.threads << " threads");
            const TImported imported = ImportInRuns(shape);
            ASSERT_TRUE(imported.records == records);
            ExpectLoadedFrom(*imported.registry, records);
            EXPECT_EQ(imported.hash, TContentHash::Of(test.text));
        }
    }
}

// Each run of lines is read, then written once the runs before it are: a failure of either
// ends the import as it would one line after another, with the records of the runs before it
// in "typefile". Lines of under 64 bytes make run r the (r + 1)th read and the (r + 1)th write.
TEST_F(TOpenRun, TheFirstFailureInTheOrderOfTheFileEndsTheImportInRuns) {
    std::string text;
    for (int i = 0; i < 400; ++i) {
        text += "m" + std::to_string(i) + " c n r t s f a\r\n";
    }
    WriteBytes(kBaseFileName, text);
    const std::string records = RecordsOf(text);
    struct TFault {
        int goodReads;
        int goodWrites;
        int code;
    };
    for (const TFault fault : {TFault{5, 2, 101}, TFault{2, 5, 5}, TFault{3, 3, 5}, TFault{0, 9, 5},
                               TFault{9, 0, 101}}) {
        SCOPED_TRACE(testing::Message()
                     << fault.goodReads << " reads, " << fault.goodWrites << " writes");
        TFailingCalls calls(fault.goodReads, fault.goodWrites);
        {
            const TSysCallsOverride failing(calls);
            EXPECT_EQ(CodeOf([&] { ImportInRuns({64, 3}); }), fault.code);
        }
        const std::string left = ReadBytes(kTypeFileName);
        EXPECT_EQ(left.size() % kRecordSize, 0U);
        EXPECT_TRUE(left == records.substr(0, left.size()));
    }
}

}  // namespace
