// A clerk's session in a process of its own, for the kill tests of the document: in the
// working folder, with the system calls that kill it at the call named (KillingCalls.h). A
// fresh process rather than a fork of the test, which already runs threads of its own.
//
//   kill_session save KILL_AT LINKS EXCHANGE   Open, Delete of entry 1 ("applied" once
//                                              made), Save
//   kill_session open KILL_AT LINKS EXCHANGE   Open; at the question about a crash's changes
//                                              it writes "asked" and kills itself
//
// LINKS and EXCHANGE are 1 where the file system has them, 0 where it has not. Exit status 0
// when the session ended, 3 when it failed on the way.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "common/KillingCalls.h"
#include "document/RegisterDocument.h"
#include "files/DocumentQuestions.h"
#include "files/RegisterStore.h"
#include "os/Progress.h"

namespace {

class TQuiet : public TProgress {
public:
    void Report(std::uint64_t, std::uint64_t) override {}
};

// Yes to everything; the question about a crash's changes ends the session, where asked to.
class TKilledAtTheQuestion : public TDocumentQuestions {
public:
    explicit TKilledAtTheQuestion(bool killAtRestore) : killAtRestore_(killAtRestore) {}
    bool LoadBesideAnotherCopy() override { return true; }
    bool ReplaceChangedFile() override { return true; }
    bool RestoreChanges(const TRestoreOffer&) override {
        if (killAtRestore_) {
            std::ofstream("asked").put('+');
            ::kill(::getpid(), SIGKILL);
        }
        return true;
    }
    void JournalSetAside(const TJournalSetAside&) override {}
    void ChangesUnprotected(const TUnprotected&) override {}
    void ChangedElsewhere(std::optional<std::int32_t>) override {}

private:
    bool killAtRestore_;
};

bool Open(TRegisterDocument& document) {
    if (!document.BaseFileExists() || !document.BeginOpen()) {
        return false;
    }
    TQuiet progress;
    document.Install(document.OpenWork()(progress));
    document.Recover();
    return true;
}

int Run(const std::string& scenario, long killAt, TKillingCalls::TFileSystem fileSystem) {
    TKillingCalls calls(killAt, fileSystem);
    TSysCallsOverride override(calls);
    TKilledAtTheQuestion questions(scenario == "open");
    TRegisterDocument document(questions);
    if (!Open(document)) {
        return 3;
    }
    if (scenario == "save") {
        document.Apply(TChange::Delete(1));
        std::ofstream("applied").put('+');
        if (!document.BeginSave()) {
            return 3;
        }
        TQuiet progress;
        document.SaveCompleted(document.SaveWork()(progress));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        return 3;
    }
    try {
        return Run(argv[1], std::atol(argv[2]),
                   {.links = std::string(argv[3]) == "1", .exchange = std::string(argv[4]) == "1"});
    } catch (...) {
        return 3;
    }
}
