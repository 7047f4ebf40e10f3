// A session killed at random moments: whatever the journal holds afterwards, replayed onto
// the register as Open loads it, gives the register of a whole number of the session's
// commands, at least every command that had returned, byte for byte after Save. Among the
// commands are Undos: the changes that take earlier ones back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FilesTestSupport.h"
#include "common/BaseIdentityOnDisk.h"
#include "common/Cp1251Literal.h"
#include "files/Files.h"
#include "files/Journal.h"
#include "registry/AutoArray.h"
#include "registry/Change.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSessions = 60;
constexpr int kMostCommands = 5000;
constexpr int kLongestWaitMicroseconds = 40'000;

// Commands as the windows give them: every position is one the register has. Some take back
// the last change not yet taken back, as Undo does.
class TCommandScript {
public:
    explicit TCommandScript(std::uint64_t seed) : random_(seed) {}

    // Makes the next command on the register, after `journal` has taken it where there is one.
    void MakeNext(Torvel& base, TJournal* journal) {
        const TChange change = Next(base);
        if (journal) {
            journal->Append(change);
        }
        std::optional<TChange> undo = ApplyChange(base, change);
        if (takeBack_) {
            undos_.pop_back();
        } else if (undo) {
            undos_.push_back(std::move(*undo));
        }
    }

private:
    TChange Next(const Torvel& base) {
        takeBack_ = !undos_.empty() && Pick(0, 99) < 15;
        if (takeBack_) {
            return undos_.back();
        }
        const int roll = Pick(0, 99);
        if (base.Count() == 0 || roll < 40) {
            return TChange::Add(Values());
        }
        if (roll < 65) {
            return TChange::Edit(Pick(0, base.Count() - 1), Values());
        }
        if (roll < 85) {
            return TChange::Delete(Pick(1, base.Count()));
        }
        return TChange::Sort(static_cast<TSortKey>(Pick(1, 4)));
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    TChange::TValues Values() {
        static const char* const kWords[] = {"ваз",    "ГАЗ",        "зил-130", "белый",
                                             "а123вс", "77",         "2008",    "иванов",
                                             "пётр",   "ул. мира 1", " x ",     "Ё"};
        TChange::TValues values;
        for (std::string& value : values) {
            value = Cp1251(kWords[Pick(0, std::size(kWords) - 1)]);
        }
        return values;
    }

    std::mt19937_64 random_;
    std::vector<TChange> undos_;
    bool takeBack_ = false;
};

// The bytes Save writes for the register, in a folder of their own.
std::string SavedBytes(const Torvel& base, const std::string& folder) {
    fs::create_directories(folder);
    TBaseFile text{folder + "/baza.txt"};
    TTypeFile types{folder + "/typefile"};
    SaveBaseFiles(text, types, base);
    return ReadBytes(text.name) + ReadBytes(types.name);
}

// The session in the child: Open, then commands through the journal until killed. One byte
// down the pipe for every command that has returned.
[[noreturn]] void WaitToBeKilled() {
    for (;;) {
        ::pause();
    }
}

[[noreturn]] void RunSession(std::uint64_t seed, int done) {
    try {
        const std::unique_ptr<Torvel> base = OpenWorkingRegister();
        TJournal journal(JournalName("baza.txt"));
        journal.Begin(BaseIdentityOnDisk("baza.txt"));
        TCommandScript script(seed);
        for (int i = 0; i < kMostCommands; ++i) {
            script.MakeNext(*base, &journal);
            if (::write(done, "+", 1) != 1) {
                ::_exit(3);
            }
        }
        WaitToBeKilled();
    } catch (...) {
        ::_exit(2);
    }
}

int CountReturned(int done) {
    int count = 0;
    char buffer[512];
    ssize_t got = 0;
    while ((got = ::read(done, buffer, sizeof buffer)) > 0) {
        count += static_cast<int>(got);
    }
    return count;
}

class JournalKillTest : public TWorkFolder {};

}  // namespace

TEST_F(JournalKillTest, RecoveryGivesTheRegisterOfTheCommandsThatWereMade) {
    const std::string original = Cp1251(
        "ваз-2107 белый а123вс 77 2008 иванов иван ул. ленина 5\r\n"
        "газ-3110  е789км 77 2007 сидоров алексей ул. тверская 8\r\n"
        "уаз-469 хаки н678ха 40 2008 ёлкин пётр \r\n");
    std::mt19937 timing(20240501);
    for (int session = 0; session < kSessions; ++session) {
        SCOPED_TRACE("session " + std::to_string(session));
        fs::remove(JournalName("baza.txt"));
        WriteBytes("baza.txt", original);
        const std::uint64_t seed = 1000 + session;

        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            RunSession(seed, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<int>(0, kLongestWaitMicroseconds)(timing)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the session failed with " << status;
        const int returned = CountReturned(pipeEnds[0]);
        ::close(pipeEnds[0]);

        // A fresh start: Open, then the journal's changes.
        EXPECT_EQ(ReadBytes("baza.txt"), original);
        const std::unique_ptr<Torvel> recovered = OpenWorkingRegister();
        const TFoundJournal found = FindJournal(JournalName("baza.txt"));
        std::size_t replayed = 0;
        if (found.state == TFoundJournal::TState::Readable) {
            EXPECT_EQ(found.contents.base, BaseIdentityOnDisk("baza.txt"));
            for (const TChange& change : found.contents.changes) {
                ApplyChange(*recovered, change);
            }
            replayed = found.contents.changes.size();
        } else {
            EXPECT_EQ(found.state, TFoundJournal::TState::Missing);
        }
        EXPECT_GE(replayed, static_cast<std::size_t>(returned));
        EXPECT_LE(replayed, static_cast<std::size_t>(returned) + 1);

        // The model: the same commands, as many as were replayed, on the register as loaded.
        const std::unique_ptr<Torvel> model = OpenWorkingRegister();
        TCommandScript script(seed);
        for (std::size_t i = 0; i < replayed; ++i) {
            script.MakeNext(*model, nullptr);
        }
        EXPECT_EQ(SavedBytes(*recovered, "recovered"), SavedBytes(*model, "model"));
        fs::remove_all("recovered");
        fs::remove_all("model");
    }
}
