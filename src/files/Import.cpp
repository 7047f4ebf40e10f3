#include "files/Import.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "files/BaseText.h"
#include "files/LineChunks.h"
#include "files/TypeRecord.h"
#include "os/FileIo.h"
#include "os/Progress.h"
#include "registry/AutoArray.h"
#include "registry/TwoThreads.h"

namespace {

using TLengths = std::array<std::size_t, kFieldCount>;

std::size_t LengthIn(const char* record, int field) {
    return static_cast<unsigned char>(record[kFieldOffset[field]]);
}

// Records one after another in a buffer that keeps its memory from run to run. It grows by
// whole records from 256 on: a std::string grown by appending measured 0.15 % of the text
// more at Open's peak, where the memory target leaves a few tenths of a per cent. Sixteen
// bytes that may be read follow the last record, as they follow every other one's values.
class TRecordBuffer {
public:
    void Clear() { count_ = 0; }
    std::size_t Count() const { return count_; }
    char* At(std::size_t index) { return bytes_.get() + index * kRecordSize; }
    std::string_view Bytes() const { return {bytes_.get(), count_ * kRecordSize}; }

    // A new last record, as the one before it left the bytes (zero bytes for the first): the
    // import stores each line's values over the record before, in place.
    char* AppendLikeLast() {
        if (count_ == capacity_) {
            GrowTo(std::max<std::size_t>(capacity_ * 2, 256));
        }
        char* record = At(count_++);
        if (count_ == 1) {
            std::memset(record, 0, kRecordSize);
        } else {
            std::memcpy(record, record - kRecordSize, kRecordSize);
        }
        return record;
    }

private:
    void GrowTo(std::size_t capacity) {
        auto larger = std::make_unique_for_overwrite<char[]>(capacity * kRecordSize + kSlack);
        std::memset(larger.get() + capacity * kRecordSize, 0, kSlack);
        if (count_ > 0) {
            std::memcpy(larger.get(), bytes_.get(), count_ * kRecordSize);
        }
        bytes_ = std::move(larger);
        capacity_ = capacity;
    }

    static constexpr std::size_t kSlack = 16;
    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_ = 0;
    std::size_t count_ = 0;
};

// A run of lines and what they became: their records, with the filler that a record buffer
// zeroed at the run's start leaves, and their entries. A failure to read or convert it is
// kept with it, to end the import when its turn comes.
struct TRun {
    TLineChunk lines;
    TRecordBuffer records;
    Torvel entries;
    TLengths longest{};  // of each field among its records
    bool endsData = false;
    std::exception_ptr failure;
};

// The entry a load builds from a record: each value taken as the record holds it and written
// through its property. The import normalised every value but the colour the way its property
// does, so only the colour needs its rule; the others only need what the cut to the record's
// capacity may have left at their end removed. The values are taken from the record buffer,
// where sixteen bytes may be read past each.
void AddEntry(Torvel& entries, const char* record) {
    constexpr auto kColor = static_cast<int>(TField::Color);
    TValueViews values = RecordValues(record);
    for (int i = 0; i < kFieldCount; ++i) {
        values[i] = NormalFormOfPrefix(static_cast<TField>(i), values[i]);
    }
    values[kColor] = KeptPart(TField::Color, values[kColor]);
    entries.AddRoomyNormal(values, 1U << kColor);
}

void Convert(TRun& run, bool withEntries) {
    run.records.Clear();
    run.entries.Clear();
    run.longest = {};
    TBaseTextReader reader({run.lines.text.get(), run.lines.size});
    std::string_view line;
    while (reader.Next(line)) {
        char* record = run.records.AppendLikeLast();
        StoreImportedRoomyValues(record, SplitLine(line));
        for (int f = 0; f < kFieldCount; ++f) {
            run.longest[f] = std::max(run.longest[f], LengthIn(record, f));
        }
        if (withEntries) {
            AddEntry(run.entries, record);
        }
    }
    run.endsData = reader.Stopped();
}

// The record buffer as the runs written so far left it, carried into the next run: each of
// its records shows, beyond the values of its own run, what the runs before left there.
class TFillerCarry {
public:
    void Into(TRun& run) {
        TLengths own{};
        for (std::size_t r = 0; r < run.records.Count() && Missing(own); ++r) {
            char* record = run.records.At(r);
            for (int f = 0; f < kFieldCount; ++f) {
                own[f] = std::max(own[f], LengthIn(record, f));
                if (own[f] < longest_[f]) {
                    const std::size_t from = kFieldOffset[f] + 1 + own[f];
                    std::memcpy(record + from, last_.data() + from, longest_[f] - own[f]);
                }
            }
        }
        if (run.records.Count() > 0) {
            std::memcpy(last_.data(), run.records.At(run.records.Count() - 1), kRecordSize);
        }
        for (int f = 0; f < kFieldCount; ++f) {
            longest_[f] = std::max(longest_[f], run.longest[f]);
        }
    }

private:
    // Beyond the longest value a field has had, the buffer still holds its zero bytes.
    bool Missing(const TLengths& own) const {
        for (int f = 0; f < kFieldCount; ++f) {
            if (own[f] < longest_[f]) {
                return true;
            }
        }
        return false;
    }

    TAutoRecord last_{};
    TLengths longest_{};
};

// Each thread converts one run while the runs before wait to be written: two more than the
// threads keep every thread busy while the writer is behind.
std::size_t RunsFor(std::size_t threads) {
    return threads + 2;
}

// The threads of one import. Each takes the next run of lines from the reader and converts
// it; the runs are then written and joined in the order of the file by whichever thread
// finds the next one ready, while the others go on converting.
class TImportCrew {
public:
    TImportCrew(TLineChunkReader& reader, const TFd& types, Torvel* registry, TProgress* progress,
                std::uint64_t total, std::size_t threads)
        : reader_(reader),
          types_(types),
          registry_(registry),
          progress_(progress),
          total_(total),
          threads_(threads),
          runs_(RunsFor(threads)),
          ready_(runs_.size(), nullptr) {
        for (TRun& run : runs_) {
            free_.push_back(&run);
        }
    }

    void Run() {
        RunOnThreads(threads_, [this](std::size_t) { Work(); });
        if (failure_) {
            std::rethrow_exception(failure_);
        }
        reader_.ReadRest(progress_, total_);
    }

private:
    void Work() {
        while (TRun* run = NextRun()) {
            if (!run->failure) {
                try {
                    Convert(*run, registry_ != nullptr);
                } catch (...) {
                    run->failure = std::current_exception();
                }
            }
            HandIn(run);
        }
    }

    // A free run filled with the next lines; none once the file has no more lines wanted.
    // The reading holds a lock of its own, so that the threads handing in and writing runs
    // meanwhile do not wait for it.
    TRun* NextRun() {
        TRun* run = nullptr;
        {
            std::unique_lock lock(mutex_);
            freed_.wait(lock, [this] { return stopped_ || !free_.empty(); });
            if (stopped_) {
                return nullptr;
            }
            run = free_.back();
            free_.pop_back();
        }
        std::lock_guard reading(readMutex_);
        if (readingEnded_ || !Read(*run)) {
            std::lock_guard lock(mutex_);
            free_.push_back(run);
            Stop();
            return nullptr;
        }
        return run;
    }

    // The next lines into the run, numbered in the order of the file; false once there are
    // none. A failure to read ends the reading, kept with the run.
    bool Read(TRun& run) {
        run.failure = nullptr;
        run.lines.index = read_;
        try {
            if (!reader_.Next(run.lines)) {
                readingEnded_ = true;
                return false;
            }
        } catch (...) {
            run.failure = std::current_exception();
            readingEnded_ = true;
            std::lock_guard lock(mutex_);
            Stop();
        }
        ++read_;
        return true;
    }

    // Takes a converted run back; the thread that finds none of them being written writes
    // all that are ready in order.
    void HandIn(TRun* run) {
        std::unique_lock lock(mutex_);
        ready_[run->lines.index % ready_.size()] = run;
        if (writing_) {
            return;
        }
        writing_ = true;
        for (TRun* next; (next = ready_[written_ % ready_.size()]) != nullptr;) {
            ready_[written_ % ready_.size()] = nullptr;
            const bool wanted = !finished_;
            lock.unlock();
            if (wanted) {
                WriteInOrder(*next);
            }
            lock.lock();
            ++written_;
            free_.push_back(next);
            if (finished_) {
                Stop();
            }
            freed_.notify_one();  // one run for one thread; Stop wakes them all
        }
        writing_ = false;
    }

    void WriteInOrder(TRun& run) {
        try {
            if (run.failure) {
                std::rethrow_exception(run.failure);
            }
            filler_.Into(run);
            WriteAll(types_, run.records.Bytes());
            if (registry_ != nullptr) {
                registry_->Append(run.entries);
            }
            Report(run);
            finished_ = run.endsData;
        } catch (...) {
            failure_ = std::current_exception();
            finished_ = true;
        }
    }

    void Report(const TRun& run) {
        const std::uint64_t before = lines_;
        lines_ += run.records.Count();
        if (progress_ != nullptr && lines_ / kReportEvery != before / kReportEvery) {
            progress_->Report(run.lines.end, std::max(run.lines.end, total_));
        }
    }

    void Stop() {
        stopped_ = true;
        freed_.notify_all();
    }

    TLineChunkReader& reader_;
    const TFd& types_;
    Torvel* const registry_;
    TProgress* const progress_;
    const std::uint64_t total_;
    const std::size_t threads_;

    std::mutex mutex_;
    std::condition_variable freed_;
    std::mutex readMutex_;  // over the reader, read_ and readingEnded_
    bool readingEnded_ = false;
    std::vector<TRun> runs_;
    std::vector<TRun*> free_;
    std::vector<TRun*> ready_;  // converted, by their index, waiting to be written
    std::uint64_t read_ = 0;    // runs read
    std::uint64_t written_ = 0;
    bool writing_ = false;
    bool stopped_ = false;  // no more runs to take

    // The writing thread's alone, handed from one to the next under the mutex.
    TFillerCarry filler_;
    std::uint64_t lines_ = 0;
    bool finished_ = false;
    std::exception_ptr failure_;
};

std::size_t ThreadsFor(const TImportShape& shape) {
    return shape.threads > 0 ? shape.threads : WorkThreads();
}

// Runs of about this much text in all at once, whatever the threads: what a run becomes, its
// records and entries, is about four times its text, and the peak of memory that Open adds
// beside the registry is theirs. On four threads, runs of 64 KiB made that peak 1.107-1.110
// times the text at a million entries, runs of 43,690 bytes 1.097-1.098 (two threads: 1.098).
constexpr std::size_t kTextInFlight = std::size_t{1} << 18;
constexpr std::size_t kLongestRun = std::size_t{1} << 16;

std::size_t ChunkBytesFor(const TImportShape& shape, std::size_t threads) {
    return shape.chunkBytes > 0 ? shape.chunkBytes
                                : std::min(kLongestRun, kTextInFlight / RunsFor(threads));
}

}  // namespace

void ImportRecords(const TFd& base, std::size_t textBytes, const TFd& types, Torvel* registry,
                   TProgress* progress, TContentHash& textHash, const TImportShape& shape) {
    const std::size_t threads = ThreadsFor(shape);
    TLineChunkReader reader(base, textHash, ChunkBytesFor(shape, threads));
    TImportCrew(reader, types, registry, progress, textBytes, threads).Run();
    if (progress != nullptr) {
        progress->Report(textBytes, textBytes);
    }
}
