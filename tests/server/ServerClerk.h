#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/DocumentObserver.h"
#include "document/RegisterDocument.h"
#include "files/DocumentQuestions.h"
#include "files/RegisterStore.h"
#include "os/Progress.h"

// A clerk's register document on a shared register, as a window uses it, with the questions
// it asks and the events it tells kept for the test.
// A server asks nothing about files; it only tells of other users' changes.
class TServerQuestions : public TDocumentQuestions {
public:
    bool LoadBesideAnotherCopy() override { return Unexpected("another copy"); }
    bool ReplaceChangedFile() override { return Unexpected("changed file"); }
    bool RestoreChanges(const TRestoreOffer&) override { return Unexpected("restore"); }
    void JournalSetAside(const TJournalSetAside&) override { Unexpected("set aside"); }
    void ChangesUnprotected(const TUnprotected&) override { Unexpected("unprotected"); }
    void ChangedElsewhere(std::optional<std::int32_t> number) override {
        changedElsewhere.push_back(number);
    }

    std::vector<std::optional<std::int32_t>> changedElsewhere;

private:
    static bool Unexpected(const char* what) {
        ADD_FAILURE() << "asked on a server: " << what;
        return false;
    }
};

class TEvents : public TDocumentObserver {
public:
    void EntriesChanged(const TEntriesChanged& what) override {
        if (what.serverChanged) {
            events.push_back("server changed");
        }
        events.push_back(what.remote ? "remote" : what.change ? "change" : "restored");
    }
    void SavedChanged(bool saved) override { events.push_back(saved ? "saved" : "unsaved"); }
    void ProtectionChanged(bool) override { events.push_back("protection"); }
    std::vector<std::string> events;
};

class TNoProgress : public TProgress {
public:
    void Report(std::uint64_t, std::uint64_t) override {}
};

// One clerk's document on the test's database.
struct TClerk {
    explicit TClerk(const std::string& connection) {
        document.SetObserver(&events);
        document.SwitchToServer(connection);
    }
    void Open() {
        ASSERT_TRUE(document.BaseFileExists());
        ASSERT_TRUE(document.BeginOpen());
        TNoProgress progress;
        document.Install(document.OpenWork()(progress));
        document.Recover();
    }

    TServerQuestions questions;
    TEvents events;
    TRegisterDocument document{questions};
};
