// What the change journal adds to a command: one record appended and made durable with
// fdatasync. The floor is the same bytes written to a plain file and synced the same way,
// which is what the disk allows for one small durable write. Run it on the disk the register
// lives on, e.g.
//   cd /path/of/the/register && journal_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "files/BaseIdentity.h"
#include "files/Journal.h"
#include "files/JournalFormat.h"
#include "registry/Change.h"

namespace {

// A scratch folder under the working directory, so that the figures are those of its disk.
class TScratchFolder {
public:
    TScratchFolder() {
        std::string pattern = (std::filesystem::current_path() / "orvel-journal-bench-XXXXXX");
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a scratch folder");
        }
        folder_ = pattern;
    }
    ~TScratchFolder() { std::filesystem::remove_all(folder_); }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    std::string Path(const char* name) const { return (folder_ / name).string(); }

private:
    std::filesystem::path folder_;
};

// A change the Edit window makes: eight values of a typical length.
TChange TypicalEdit() {
    return TChange::Edit(41, {"VAZ-2107", "Belyi", "A123VS", "77", "2008", "Ivanov", "Ivan",
                              "Ul. Lenina, d. 5, kv. 12"});
}

void JournalAppend(benchmark::State& state) {
    TScratchFolder folder;
    TJournal journal(folder.Path(".baza.txt.journal"));
    journal.Begin(
        TBaseIdentity{.size = 1, .modifiedSeconds = 2, .modifiedNanoseconds = 3, .hash = 4});
    const TChange change = TypicalEdit();
    journal.Append(change);  // the first change also makes the file
    for (auto _ : state) {
        journal.Append(change);
    }
    state.counters["bytes"] = static_cast<double>(EncodeJournalRecord(change, 0).size());
}

void PlainWriteAndSync(benchmark::State& state) {
    TScratchFolder folder;
    const std::string bytes = EncodeJournalRecord(TypicalEdit(), 0);
    const int fd =
        ::open(folder.Path("plain").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        state.SkipWithError("cannot open the plain file");
        return;
    }
    for (auto _ : state) {
        if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fdatasync(fd) != 0) {
            state.SkipWithError("write or fdatasync failed");
            break;
        }
    }
    ::close(fd);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

}  // namespace

BENCHMARK(JournalAppend)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(PlainWriteAndSync)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
