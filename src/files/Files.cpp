#include "files/Files.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>

#include "files/Backups.h"
#include "files/Import.h"
#include "files/TypeRecord.h"
#include "os/BlockHandOff.h"
#include "os/ContentHash.h"
#include "os/FileIdentity.h"
#include "os/FileIo.h"
#include "os/InOutError.h"
#include "os/Paths.h"
#include "os/Progress.h"
#include "os/Replacement.h"
#include "registry/ShortCopy.h"
#include "registry/TwoThreads.h"

namespace {

// About a mebibyte of whole records.
constexpr std::size_t kLoadBlock = 4096 * kRecordSize;

// The blocks a Save hands to each file's writer, and how many may wait for it.
constexpr std::size_t kSaveBlock = std::size_t{1} << 20;
constexpr std::size_t kSaveBlocksInFlight = 4;

void Report(TProgress* progress, std::uint64_t done, std::uint64_t total) {
    if (progress != nullptr) {
        progress->Report(done, total);
    }
}

// The error that ended the import is the one to report; one of the cut after it would only
// hide it.
void CutAfterFailure(const TFd& types) noexcept {
    try {
        CutAtWritten(types);
    } catch (...) {
    }
}

const std::string& TypeFileName(TTypeFile& TypeFile) {
    if (TypeFile.name.empty()) {
        TypeFile.name = kTypeFileName;
    }
    return TypeFile.name;
}

// The values whole, one blank between neighbours, CR LF after the line: in one piece where
// it fits a block, which all but the most absurd lines do.
void WriteLine(TBlockStream& text, const TValueViews& values) {
    std::size_t size = kFieldCount - 1 + 2;
    for (const std::string_view value : values) {
        size += value.size();
    }
    if (size > text.BlockSize()) {
        for (int f = 0; f < kFieldCount; ++f) {
            text.Append(f > 0 ? " " : "");
            text.Append(values[f]);
        }
        text.Append("\r\n");
        return;
    }
    char* at = text.Extend(size);
    for (int f = 0; f < kFieldCount; ++f) {
        CopyShort(at, values[f].data(), values[f].size());
        at += values[f].size();
        *at++ = f + 1 < kFieldCount ? ' ' : '\r';
    }
    *at = '\n';
}

// The import into "typefile", and into `registry` when one is given. "typefile" is opened for
// reading as well, as a load would open it, so a file that cannot be read back is refused
// here, as the load would refuse it.
//
// "typefile" is written over from its start and cut where the records end, instead of being
// emptied first: emptying a file of hundreds of megabytes waits for the disk to be done with
// its pages, and a write into a page the file has already costs less than into a new one.
// However the import ends, the file then holds exactly the records written, as it would have
// after being emptied.
void Import(TBaseFile& BaseFile, TTypeFile& TypeFile, Torvel* registry, TProgress* progress) {
    TFd base(BaseFile.name, O_RDONLY | kDataFileFlags);
    // Taken before the read: should the file change meanwhile, the next save asks.
    const TFileIdentity seen = RegularFileIdentity(base);
    const auto types = OpenDataFileToRewrite(TypeFileName(TypeFile), BaseFile.name, O_RDWR);
    TContentHash read;
    try {
        ImportRecords(base, static_cast<std::size_t>(seen.size), *types, registry, progress, read);
    } catch (...) {
        CutAfterFailure(*types);
        throw;
    }
    CutAtWritten(*types);
    types->Close();
    base.Close();
    BaseFile.seen = seen;
    BaseFile.seenHash = read.Final();
    BaseFile.seenEntries = registry ? registry->Count() : 0;
}

// The lines of a text file, as many as the import makes entries of, but for a Ctrl+Z.
std::int64_t CountLines(const std::string& path) {
    TFd file(path, O_RDONLY | kDataFileFlags);
    const auto buffer = std::make_unique_for_overwrite<char[]>(kLoadBlock);
    std::int64_t lines = 0;
    char last = '\n';
    for (std::size_t got = kLoadBlock; got == kLoadBlock;) {
        got = ReadFull(file, buffer.get(), kLoadBlock);
        lines += std::count(buffer.get(), buffer.get() + got, '\n');
        if (got > 0) {
            last = buffer[got - 1];
        }
    }
    file.Close();
    return lines + (last != '\n' ? 1 : 0);
}

// The name the "baza.txt" about to be replaced is kept under, dated by when its contents were
// saved: its entries are known where it is the file last read or written, and counted where
// another program has changed it. Empty where there is no "baza.txt" to keep.
std::string CopyName(const TBaseFile& BaseFile, const TBackupShelf& backups) {
    const std::optional<TFileIdentity> current = IdentityOf(BaseFile.name);
    if (!current) {
        return {};
    }
    const bool known = BaseFile.seen && current->SameState(*BaseFile.seen);
    return backups.NameForCopy(known ? BaseFile.seenEntries : CountLines(BaseFile.name),
                               current->modified.tv_sec);
}

}  // namespace

std::optional<TBaseIdentity> TBaseFile::Identity() const {
    if (!seen) {
        return std::nullopt;
    }
    return TBaseIdentity{.size = static_cast<std::uint64_t>(seen->size),
                         .modifiedSeconds = static_cast<std::int64_t>(seen->modified.tv_sec),
                         .modifiedNanoseconds = static_cast<std::uint32_t>(seen->modified.tv_nsec),
                         .hash = seenHash};
}

void OpenTypeFile(TTypeFile& TypeFile) {
    TypeFile.name = kTypeFileName;
    OpenEmptyDataFile(TypeFile.name, kBaseFileName)->Close();
}

void ImportBaseFile(TBaseFile& BaseFile, TTypeFile& TypeFile, TProgress* progress) {
    Import(BaseFile, TypeFile, nullptr, progress);
}

void LoadTypeFile(TTypeFile& TypeFile, std::unique_ptr<Torvel>& AutoBase, TProgress* progress) {
    TFd types(TypeFileName(TypeFile), O_RDONLY | kDataFileFlags);
    const std::size_t total = RecordCount(RegularFileSize(types));
    // The new registry becomes current only once it is complete: after a failed read the
    // old one stays, so a following Save cannot write a register cut short.
    auto loaded = std::make_unique<Torvel>();
    loaded->Reserve(total);

    // Whole blocks of records through one small buffer: the file can be far larger than the
    // memory it would take to hold it beside the registry.
    const auto buffer = std::make_unique_for_overwrite<char[]>(kLoadBlock);
    std::size_t done = 0;
    std::size_t got = kLoadBlock;
    while (got == kLoadBlock) {
        got = ReadFull(types, buffer.get(), kLoadBlock);
        for (std::size_t at = 0; at + kRecordSize <= got; at += kRecordSize) {
            loaded->Add(RecordValues(buffer.get() + at));
        }
        done += RecordCount(got);
        Report(progress, done, std::max(done, total));
    }
    types.Close();
    AutoBase = std::move(loaded);
}

void OpenBaseFiles(TBaseFile& BaseFile, TTypeFile& TypeFile, std::unique_ptr<Torvel>& AutoBase,
                   TProgress* progress) {
    TypeFile.name = SiblingOf(BaseFile.name, kTypeFileName);
    auto loaded = std::make_unique<Torvel>();
    Import(BaseFile, TypeFile, loaded.get(), progress);
    AutoBase = std::move(loaded);
}

std::string SaveBaseFiles(TBaseFile& BaseFile, TTypeFile& TypeFile, const Torvel& AutoBase,
                          TProgress* progress, const TBackupShelf* backups) {
    RequireSeparateFiles(BaseFile.name, TypeFileName(TypeFile));
    TReplacement types(TypeFileName(TypeFile));
    TReplacement texts(BaseFile.name);

    // The lines and records are made while the blocks made before them are written, and the
    // disk starts on each block at once, so that the last flush has little left to do. The
    // records and the lines are made on two threads, and each file has a writer of its own:
    // the kernel's preparing of the new files' pages, most of the writing's cost, is then
    // shared by two processors (on one file it is not: a file takes one write at a time).
    const auto total = static_cast<std::uint64_t>(AutoBase.Count());
    TContentHash written;  // of the lines
    // Blocks of a mebibyte, a quarter of the system calls of the usual ones, and enough of
    // them in flight to keep the threads that make them and the writers busy.
    TBlockHandOff lineWriter(WriteToFile(true), kSaveBlock, kSaveBlocksInFlight);
    TBlockHandOff recordWriter(WriteToFile(true), kSaveBlock, kSaveBlocksInFlight);
    // Set when the making of either file has failed or the user has stopped it: the other
    // gives up, and the failure is what the caller gets.
    std::atomic<bool> stopped = false;
    const auto stopOnFailure = [&stopped](const auto& work) {
        try {
            work();
        } catch (...) {
            stopped = true;
            throw;
        }
    };
    const auto makeLines = [&] {
        stopOnFailure([&] {
            TBlockStream lines(lineWriter, texts.File(), &written);
            for (std::int32_t i = 0; i < AutoBase.Count(); ++i) {
                AutoBase.Prefetch(i + Torvel::kPrefetchAhead);
                WriteLine(lines, AutoBase.Views(i));
                if ((i + 1) % kReportEvery == 0 && stopped.load()) {
                    return;
                }
            }
            lines.Flush();
        });
    };
    const auto makeRecords = [&] {
        stopOnFailure([&] {
            TBlockStream records(recordWriter, types.File());
            TAutoRecord record{};
            for (std::int32_t i = 0; i < AutoBase.Count(); ++i) {
                AutoBase.Prefetch(i + Torvel::kPrefetchAhead);
                StoreValues(record, AutoBase.Views(i));
                records.Append({record.data(), record.size()});
                if ((i + 1) % kReportEvery == 0) {
                    if (stopped.load()) {
                        return;
                    }
                    Report(progress, i + 1, total);
                }
            }
            records.Flush();
        });
    };
    lineWriter.Run([&] {
        recordWriter.Run([&] {
            RunOnTwoThreads(makeLines, makeRecords);
            recordWriter.Finish();
        });
        lineWriter.Finish();
    });
    types.Finish();
    texts.Finish();
    // The last moment to stop: until the files change places, nothing has changed.
    Report(progress, total, total);

    // Whatever stops the copy, even a failing look at the old file, costs only the copy.
    std::string backupProblem;
    if (backups) {
        try {
            if (std::string name = CopyName(BaseFile, *backups); !name.empty()) {
                texts.KeepReplacedAs(std::move(name));
            }
        } catch (const EInOutError& error) {
            backupProblem = error.what();
        }
    }

    // "typefile" first, "baza.txt" last, so that "baza.txt", which every Open reads, is never
    // newer than "typefile". A failure on the way swaps back what was swapped; where the file
    // system cannot swap names, an old "typefile" once replaced is gone, and a failure of the
    // second step leaves "typefile" new beside the old "baza.txt": harmless, as every Open
    // converts "baza.txt" again first.
    try {
        types.Commit();
        texts.Commit();
    } catch (...) {
        texts.Rollback();
        types.Rollback();
        throw;
    }
    BaseFile.seen = texts.Written();
    BaseFile.seenHash = written.Final();
    BaseFile.seenEntries = total;
    if (backups && backupProblem.empty()) {
        backupProblem = texts.KeepReplaced();
        backups->Prune();
    }
    return backupProblem;
}
