// The least a program must do to open a register, written plainly, with none of ORVEL's code:
// the floor that Open is measured against. It reads "baza.txt" in blocks of 1 MiB, takes
// every line apart into its eight values, applies the case rules (model, colour and number
// upper-cased; surname, first name and address stripped at both ends and capitalised),
// writes each line's 258-byte record into "typefile" (over the file in place, cut at the end)
// and keeps every entry's values in memory with an index of where each begins.
//
//   bare_open FOLDER [threads]   (default: one for every processor the process may use)
//
// The blocks are taken by the threads in turn; each converts its block's lines, waits for the
// blocks before it, then writes its records at their place in "typefile" and its entries' places
// into the index. Three Opens, each after the one before has been freed; it prints their mean
// and shortest times, the processor time of one and the memory the entries take per byte of
// text. It does not hash the text (the journal's hash is ORVEL's own) and does not look for
// the end-of-data byte or carriage returns within lines.
#include <emmintrin.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;
constexpr std::size_t kSlack = 128;  // room to read and write sixteen bytes past a value
constexpr std::size_t kRecord = 258;
constexpr int kFields = 8;
constexpr std::array<std::size_t, kFields> kCapacity{20, 20, 10, 10, 10, 40, 40, 100};
constexpr std::array<std::size_t, kFields> kOffset{0, 21, 42, 53, 64, 75, 116, 157};
enum TRule { kUpper, kCopy, kCapitalize };
constexpr std::array<TRule, kFields> kRules{kUpper, kUpper,      kUpper,      kCopy,
                                            kCopy,  kCapitalize, kCapitalize, kCapitalize};

void Fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

double CpuMs() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Where an entry's values are: the thread whose values hold them in the top byte, and their
// place there, where the eight lengths come first and then the values one after another.
using TIndexSlot = std::uint64_t;
constexpr int kThreadShift = 56;

// Address space for up to `bytes`, of which only the pages written take memory.
char* Reserve(std::size_t bytes) {
    void* at = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (at == MAP_FAILED) {
        Fail("mmap");
    }
    return static_cast<char*>(at);
}

class TBareOpen {
public:
    TBareOpen(int text, int types, std::size_t textBytes, std::size_t threads)
        : text_(text), types_(types), textBytes_(textBytes), threads_(threads) {
        const std::size_t mostEntries = textBytes / 16 + 1;
        indexBytes_ = mostEntries * sizeof(TIndexSlot);
        index_ = reinterpret_cast<TIndexSlot*>(Reserve(indexBytes_));
        valueBytes_ = textBytes + mostEntries * kFields + kBlock;
        for (std::size_t t = 0; t < threads; ++t) {
            values_.push_back(Reserve(valueBytes_));
        }
    }
    ~TBareOpen() {
        ::munmap(index_, indexBytes_);
        for (char* values : values_) {
            ::munmap(values, valueBytes_);
        }
    }

    void Run() {
        std::vector<std::thread> others;
        for (std::size_t t = 1; t < threads_; ++t) {
            others.emplace_back([this, t] { Work(t); });
        }
        Work(0);
        for (std::thread& other : others) {
            other.join();
        }
        if (::ftruncate(types_, static_cast<off_t>(entries_ * kRecord)) != 0) {
            Fail("ftruncate");
        }
    }

    // Bytes of memory the entries and their index hold, per byte of text.
    double MemoryPerTextByte() const {
        return static_cast<double>(valuesUsed_.load() + entries_ * sizeof(TIndexSlot)) /
               static_cast<double>(textBytes_);
    }

private:
    void Work(std::size_t thread) {
        const std::size_t blocks = (textBytes_ + kBlock - 1) / kBlock;
        std::string text;
        std::vector<char> records(kBlock * 4 + kSlack);
        std::vector<TIndexSlot> slots;
        std::uint64_t valuesAt = 0;
        for (std::size_t block = thread; block < blocks; block += threads_) {
            ReadLines(block, text);
            const std::size_t textSize = text.size();
            text.append(kSlack, '\0');  // lines are read sixteen bytes at a time
            std::size_t recordBytes = 0;
            slots.clear();
            for (std::size_t at = 0; at < textSize;) {
                const char* end =
                    static_cast<const char*>(std::memchr(text.data() + at, '\n', textSize - at));
                const std::size_t stop =
                    end ? static_cast<std::size_t>(end - text.data()) : textSize;
                std::string_view line(text.data() + at, stop - at);
                if (line.ends_with('\r')) {
                    line.remove_suffix(1);
                }
                if (recordBytes + kRecord + kSlack > records.size()) {
                    records.resize(records.size() * 2);
                }
                char* record = records.data() + recordBytes;
                Convert(line, record);
                recordBytes += kRecord;
                slots.push_back(Keep(thread, record, valuesAt));
                at = stop + 1;
            }
            // The blocks before this one are written first: their lines' count places this
            // one's records.
            while (written_.load(std::memory_order_acquire) != block) {
                std::this_thread::yield();
            }
            const std::uint64_t first = entries_;
            WriteAt(records.data(), recordBytes, first * kRecord);
            std::memcpy(index_ + first, slots.data(), slots.size() * sizeof(TIndexSlot));
            entries_ = first + slots.size();
            written_.store(block + 1, std::memory_order_release);
        }
        valuesUsed_ += valuesAt;
    }

    // The lines that begin in the block: from the one after the first line feed before the
    // block (the file's first for the first block) to the first line feed from the block's
    // last byte on, read on past the block as far as that.
    void ReadLines(std::size_t block, std::string& text) {
        const std::size_t from = block * kBlock;
        const std::size_t start = from == 0 ? 0 : from - 1;
        text.resize(from + kBlock - start);
        text.resize(ReadAt(text.data(), text.size(), start));
        std::size_t begin = 0;
        if (from > 0) {
            const std::size_t feed = text.find('\n');
            begin = feed == std::string::npos ? text.size() : feed + 1;
        }
        const std::size_t blockEnd = text.size();
        std::size_t end = blockEnd > 0 ? text.find('\n', blockEnd - 1) : std::string::npos;
        while (end == std::string::npos && start + text.size() < textBytes_) {
            std::array<char, 4096> more;
            const std::size_t at = text.size();
            text.append(more.data(), ReadAt(more.data(), more.size(), start + at));
            end = text.find('\n', at);
        }
        end = end == std::string::npos ? text.size() : end + 1;
        text = text.substr(std::min(begin, end), end - std::min(begin, end));
    }

    std::size_t ReadAt(char* into, std::size_t size, std::size_t offset) {
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n =
                ::pread(text_, into + got, size - got, static_cast<off_t>(offset + got));
            if (n < 0) {
                Fail("pread");
            }
            if (n == 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        return got;
    }

    void WriteAt(const char* bytes, std::size_t size, std::uint64_t offset) {
        for (std::size_t done = 0; done < size;) {
            const ssize_t n =
                ::pwrite(types_, bytes + done, size - done, static_cast<off_t>(offset + done));
            if (n <= 0) {
                Fail("pwrite");
            }
            done += static_cast<std::size_t>(n);
        }
    }

    // One line's record: each of the first seven values is the text before the next blank,
    // the address all that is left, as ORVEL takes a line apart.
    static void Convert(std::string_view line, char* record) {
        std::array<std::size_t, kFields> blanks{};
        int found = 0;
        const __m128i blank = _mm_set1_epi8(' ');
        for (std::size_t at = 0; found < kFields - 1 && at < line.size(); at += 16) {
            const __m128i bytes =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blank)));
            if (line.size() - at < 16) {
                mask &= (1U << (line.size() - at)) - 1;
            }
            for (; mask != 0 && found < kFields - 1; mask &= mask - 1) {
                blanks[found++] = at + static_cast<std::size_t>(__builtin_ctz(mask));
            }
        }
        std::size_t start = 0;
        for (int f = 0; f < kFields - 1; ++f) {
            const std::size_t stop = f < found ? blanks[f] : start;
            Store(f, line.data() + start, line.data() + stop, record + kOffset[f]);
            start = f < found ? stop + 1 : start;
        }
        Store(kFields - 1, line.data() + start, line.data() + line.size(),
              record + kOffset[kFields - 1]);
    }

    // Sixteen bytes upper-cased: a-z, а-я (0xE0-0xFF) and ё (0xB8).
    static __m128i Upper(__m128i b) {
        const __m128i latin = _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(0x60)),
                                            _mm_cmplt_epi8(b, _mm_set1_epi8(0x7B)));
        const __m128i cyrillic = _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(-33)),
                                               _mm_cmplt_epi8(b, _mm_setzero_si128()));
        const __m128i yo = _mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(0xB8)));
        return _mm_xor_si128(
            b, _mm_or_si128(_mm_and_si128(_mm_or_si128(latin, cyrillic), _mm_set1_epi8(0x20)),
                            _mm_and_si128(yo, _mm_set1_epi8(0x10))));
    }

    // Sixteen bytes lower-cased: A-Z, А-Я (0xC0-0xDF) and Ё (0xA8).
    static __m128i Lower(__m128i b) {
        const __m128i latin = _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(0x40)),
                                            _mm_cmplt_epi8(b, _mm_set1_epi8(0x5B)));
        const __m128i cyrillic = _mm_and_si128(_mm_cmpgt_epi8(b, _mm_set1_epi8(-65)),
                                               _mm_cmplt_epi8(b, _mm_set1_epi8(-32)));
        const __m128i yo = _mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(0xA8)));
        return _mm_xor_si128(
            b, _mm_or_si128(_mm_and_si128(_mm_or_si128(latin, cyrillic), _mm_set1_epi8(0x20)),
                            _mm_and_si128(yo, _mm_set1_epi8(0x10))));
    }

    // The value cut to its field's capacity and mapped by its rule, sixteen bytes at a time:
    // what is mapped past its end is written over by the next field or the next record.
    static void Store(int field, const char* from, const char* to, char* out) {
        if (kRules[field] == kCapitalize) {
            while (from < to && static_cast<unsigned char>(*from) <= 32) {
                ++from;
            }
            while (to > from && static_cast<unsigned char>(to[-1]) <= 32) {
                --to;
            }
        }
        const std::size_t length = std::min(static_cast<std::size_t>(to - from), kCapacity[field]);
        out[0] = static_cast<char>(length);
        ++out;
        if (kRules[field] == kCopy) {
            std::memcpy(out, from, length);
            return;
        }
        int before = ' ';
        for (std::size_t i = 0; i < length; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            __m128i mapped;
            if (kRules[field] == kUpper) {
                mapped = Upper(bytes);
            } else {
                const __m128i previous =
                    _mm_or_si128(_mm_slli_si128(bytes, 1), _mm_cvtsi32_si128(before));
                const __m128i wordStart = _mm_cmpeq_epi8(previous, _mm_set1_epi8(' '));
                mapped = _mm_or_si128(_mm_and_si128(wordStart, Upper(bytes)),
                                      _mm_andnot_si128(wordStart, Lower(bytes)));
                before = static_cast<unsigned char>(from[i + 15]);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), mapped);
        }
    }

    TIndexSlot Keep(std::size_t thread, const char* record, std::uint64_t& valuesAt) {
        const TIndexSlot slot = std::uint64_t{thread} << kThreadShift | valuesAt;
        char* values = values_[thread];
        char* lengths = values + valuesAt;
        valuesAt += kFields;
        for (int f = 0; f < kFields; ++f) {
            const char length = record[kOffset[f]];
            std::memcpy(values + valuesAt, record + kOffset[f] + 1,
                        static_cast<unsigned char>(length));
            valuesAt += static_cast<unsigned char>(length);
            lengths[f] = length;
        }
        return slot;
    }

    const int text_;
    const int types_;
    const std::size_t textBytes_;
    const std::size_t threads_;
    TIndexSlot* index_ = nullptr;
    std::size_t indexBytes_ = 0;
    std::vector<char*> values_;
    std::size_t valueBytes_ = 0;
    std::atomic<std::size_t> written_{0};
    std::uint64_t entries_ = 0;  // written by the thread whose turn it is
    std::atomic<std::uint64_t> valuesUsed_{0};
};

std::size_t UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) != 0) {
        return 1;
    }
    return static_cast<std::size_t>(std::max(1, CPU_COUNT(&cores)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bare_open FOLDER [threads]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::size_t threads =
        argc > 2 ? std::max(1UL, std::strtoul(argv[2], nullptr, 10)) : UsableCores();
    const int text = ::open((folder + "/baza.txt").c_str(), O_RDONLY);
    if (text < 0) {
        Fail("baza.txt");
    }
    struct stat info {};
    if (::fstat(text, &info) != 0) {
        Fail("fstat");
    }
    const int types = ::open((folder + "/typefile").c_str(), O_WRONLY | O_CREAT, 0644);
    if (types < 0) {
        Fail("typefile");
    }
    const auto textBytes = static_cast<std::size_t>(info.st_size);
    constexpr int kRuns = 3;
    double total = 0;
    double shortest = 1e300;
    double cpu = 0;
    double memory = 0;
    for (int run = 0; run < kRuns; ++run) {
        const double cpuBefore = CpuMs();
        const auto start = std::chrono::steady_clock::now();
        auto open = std::make_unique<TBareOpen>(text, types, textBytes, threads);
        open->Run();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        cpu = CpuMs() - cpuBefore;
        memory = open->MemoryPerTextByte();
        open.reset();  // untimed, as the benchmarks free the registry before each Open
        total += ms;
        shortest = std::min(shortest, ms);
    }
    std::printf(
        "bare_open threads=%zu mean_ms=%.2f shortest_ms=%.2f process_cpu_ms=%.1f "
        "memory_per_text_byte=%.3f\n",
        threads, total / kRuns, shortest, cpu, memory);
    return 0;
}
