#include "files/Import.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "files/BaseText.h"
#include "files/BlockHandOff.h"
#include "files/ContentHash.h"
#include "files/FileIo.h"
#include "files/Progress.h"
#include "files/TypeRecord.h"
#include "registry/AutoArray.h"

namespace {

// Small blocks: whatever Open holds beside the registry adds to the memory it takes at its
// peak, and blocks of a quarter mebibyte cost no more system time than larger ones.
constexpr std::size_t kReadBlock = std::size_t{1} << 18;

// One line at a time into the run's record buffer, which the rules keep for the whole run.
class TLineConverter {
public:
    std::string_view Record(std::string_view line) {
        StoreImportedValues(record_, SplitLine(line));
        return {record_.data(), record_.size()};
    }

private:
    TAutoRecord record_{};
};

// The entries a load builds from the records: each value taken as the record holds it and
// written through its property. The import normalised every value but the colour the way its
// property does, so only the colour needs its rule; the others only need what the cut to the
// record's capacity may have left at their end removed.
class TEntryMaker {
public:
    explicit TEntryMaker(Torvel& registry) : registry_(registry) {}

    void AddEntries(std::string_view records) {
        constexpr auto kColor = static_cast<int>(TField::Color);
        for (std::size_t at = 0; at + kRecordSize <= records.size(); at += kRecordSize) {
            TValueViews values = RecordValues(records.data() + at);
            for (int i = 0; i < kFieldCount; ++i) {
                values[i] = NormalFormOfPrefix(static_cast<TField>(i), values[i]);
            }
            values[kColor] = KeptPart(TField::Color, values[kColor]);
            registry_.AddNormal(values, 1U << kColor);
        }
    }

private:
    Torvel& registry_;
};

// The text in blocks, each cut after its last line break, so that the reader sees whole
// lines only; the last block holds the last line, with or without a line break. Every byte
// read goes through the hash once, in the order of the file.
class TBlockReader {
public:
    TBlockReader(const TFd& file, TContentHash& hash)
        : file_(file), hash_(hash), buffer_(std::make_unique_for_overwrite<char[]>(kReadBlock)) {}

    // The next run of whole lines; false at the end of the file.
    bool Next(std::string_view& lines) {
        if (ended_) {
            return false;
        }
        std::memmove(buffer_.get(), buffer_.get() + used_, held_ - used_);
        held_ -= used_;
        consumed_ += used_;
        if (held_ == capacity_) {  // one line longer than the buffer
            Grow();
        }
        const std::size_t got = ReadFull(file_, buffer_.get() + held_, capacity_ - held_);
        hash_.Update({buffer_.get() + held_, got});
        ended_ = got < capacity_ - held_;
        held_ += got;
        const std::string_view bytes(buffer_.get(), held_);
        const std::size_t lineFeed = bytes.rfind('\n');
        used_ = ended_ ? held_ : lineFeed == std::string_view::npos ? 0 : lineFeed + 1;
        lines = bytes.substr(0, used_);
        return true;
    }

    // Reads one more block only for the hash, once the lines are no longer wanted; false at
    // the end of the file.
    bool Skip() {
        if (ended_) {
            return false;
        }
        consumed_ += held_;
        used_ = held_ = 0;
        const std::size_t got = ReadFull(file_, buffer_.get(), capacity_);
        hash_.Update({buffer_.get(), got});
        ended_ = got < capacity_;
        consumed_ += got;
        return true;
    }

    // Bytes of the file before the current run.
    std::size_t Consumed() const { return consumed_; }

private:
    void Grow() {
        auto larger = std::make_unique_for_overwrite<char[]>(capacity_ * 2);
        std::memcpy(larger.get(), buffer_.get(), held_);
        buffer_ = std::move(larger);
        capacity_ *= 2;
    }

    const TFd& file_;
    TContentHash& hash_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = kReadBlock;
    std::size_t held_ = 0;
    std::size_t used_ = 0;
    std::size_t consumed_ = 0;
    bool ended_ = false;
};

// The records in blocks of whole records, each written to "typefile" on this thread and then
// handed over to be made into entries on the other one.
class TRecordBlocks {
public:
    TRecordBlocks(const TFd& types, TBlockHandOff& entryBuilder)
        : types_(types), entryBuilder_(entryBuilder), block_(entryBuilder.FreeBlock()) {}

    void Append(std::string_view record) {
        if (record.size() > TBlockHandOff::kBlockSize - used_) {
            Flush();
        }
        std::memcpy(block_.get() + used_, record.data(), record.size());
        used_ += record.size();
    }

    void Flush() {
        if (used_ == 0) {
            return;
        }
        entryBuilder_.Check();
        WriteAll(types_, {block_.get(), used_});
        entryBuilder_.Submit(std::move(block_), std::exchange(used_, 0));
        block_ = entryBuilder_.FreeBlock();
    }

private:
    const TFd& types_;
    TBlockHandOff& entryBuilder_;
    std::unique_ptr<char[]> block_;
    std::size_t used_ = 0;
};

}  // namespace

void ImportRecords(const TFd& base, std::size_t textBytes, const TFd& types, Torvel* registry,
                   TProgress* progress, TContentHash& textHash) {
    const std::uint64_t total = textBytes;
    // The second thread turns the records into entries, which costs it about what taking the
    // lines apart costs this one; so this one writes the records too.
    std::optional<TEntryMaker> entries;
    if (registry != nullptr) {
        entries.emplace(*registry);
    }
    TBlockHandOff entryBuilder([&entries](const TBlockHandOff::TBlock& block) {
        if (entries) {
            entries->AddEntries(block.bytes);
        }
    });
    entryBuilder.Run([&] {
        TRecordBlocks records(types, entryBuilder);
        TBlockReader blocks(base, textHash);
        TBaseTextReader lineReader({});
        TLineConverter converter;
        std::string_view block;
        std::string_view line;
        std::uint64_t lines = 0;
        while (!lineReader.Stopped() && blocks.Next(block)) {
            lineReader.Feed(block);
            while (lineReader.Next(line)) {
                records.Append(converter.Record(line));
                if (++lines % kReportEvery == 0 && progress != nullptr) {
                    const std::uint64_t done = blocks.Consumed() + lineReader.Offset();
                    progress->Report(done, std::max<std::uint64_t>(done, total));
                }
            }
        }
        // Byte 26 ended the data: what follows is not converted, yet it is part of the file
        // that the hash stands for.
        while (blocks.Skip()) {
            if (progress != nullptr) {
                progress->Report(blocks.Consumed(),
                                 std::max<std::uint64_t>(blocks.Consumed(), total));
            }
        }
        records.Flush();
        entryBuilder.Finish();
    });
    if (progress != nullptr) {
        progress->Report(total, total);
    }
}
