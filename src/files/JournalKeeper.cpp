#include "files/JournalKeeper.h"

#include <utility>

#include "files/DocumentQuestions.h"
#include "os/InOutError.h"
#include "registry/AutoArray.h"

namespace {

std::string FileNameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

TRestoreOffer OfferOf(const TFoundJournal& found, const std::string& keptAs) {
    const TJournalContents& contents = found.contents;
    return {.changes = contents.changes.size(),
            .changedAt = found.changedAt,
            .unreadable = found.Damaged() ? contents.unreadableRecords : 0,
            .keptAs = keptAs,
            .restoredFrom = contents.restored ? contents.restored->name : std::string()};
}

}  // namespace

TJournalKeeper::TJournalKeeper(TDocumentQuestions& questions, const std::string& baseName)
    : questions_(questions), journal_(JournalName(baseName)) {}

TJournalKeeper::TRecovery TJournalKeeper::Opened(const TBaseIdentity& base, Torvel& registry,
                                                 const TCopyReader& readCopy) {
    journal_.Begin(std::nullopt);
    told_.clear();
    RemoveUnfinishedJournals(journal_.Path());
    try {
        return Settle(FindJournal(journal_.Path()), base, registry, readCopy);
    } catch (const EInOutError& error) {
        journal_.BeginWithout(base, error.what());
        TellGap();
        return {};
    }
}

TJournalKeeper::TRecovery TJournalKeeper::Settle(TFoundJournal found, const TBaseIdentity& base,
                                                 Torvel& registry, const TCopyReader& readCopy) {
    using TState = TFoundJournal::TState;
    const bool mayHoldChanges = found.HoldsChanges() || found.Damaged();
    if (found.state == TState::Unusable || (mayHoldChanges && found.contents.base != base)) {
        NoticeSetAside(found, found.state == TState::Readable, SetAside(found));
    } else if (found.Damaged()) {
        return OfferDamaged(std::move(found), base, registry, readCopy);
    } else if (found.HoldsChanges()) {
        return OfferIntact(std::move(found), base, registry, readCopy);
    } else if (found.state == TState::Empty || found.state == TState::Readable) {
        journal_.Discard(std::move(found));  // nothing in it
    }
    // Missing, set aside, removed, or another running copy's, which stays as it is.
    journal_.Begin(base);
    return {};
}

// The copy the changes start from is read, and the journal written to, before anything is
// put back, so that a failure leaves the register as loaded and the journal on disk as found.
TJournalKeeper::TRecovery TJournalKeeper::OfferIntact(TFoundJournal found,
                                                      const TBaseIdentity& base, Torvel& registry,
                                                      const TCopyReader& readCopy) {
    if (!questions_.RestoreChanges(OfferOf(found, {}))) {
        journal_.Discard(std::move(found));
        journal_.Begin(base);
        return {};
    }
    std::optional<TRecovery> recovery = Start(found, base, readCopy);
    if (!recovery) {
        return {};
    }
    const TJournalContents contents = found.contents;
    journal_.Continue(base, std::move(found));
    Replay(contents, registry, *recovery);
    return std::move(*recovery);
}

// The whole journal is copied aside, and its readable beginning then takes the journal's
// name in one step, before the question: whatever happens from here on, even a kill while
// the question is up, the next Open finds the readable changes under the journal's name and
// the whole journal under its dated one.
TJournalKeeper::TRecovery TJournalKeeper::OfferDamaged(TFoundJournal found,
                                                       const TBaseIdentity& base, Torvel& registry,
                                                       const TCopyReader& readCopy) {
    if (found.contents.Records() == 0) {
        NoticeSetAside(found, false, SetAside(found));
        journal_.Begin(base);
        return {};
    }
    const std::string keptAs =
        FileNameOf(CopyJournalAside(journal_.Path(), found.changedAt, found.bytes));
    journal_.TakeOver(base, found.contents);
    found.file.reset();
    if (!questions_.RestoreChanges(OfferOf(found, keptAs))) {
        journal_.Begin(base);
        return {};
    }
    std::optional<TRecovery> recovery = Start(found, base, readCopy);
    if (!recovery) {
        return {};
    }
    Replay(found.contents, registry, *recovery);
    TellGap();
    return std::move(*recovery);
}

// Where the changes start from a kept copy, the copy read; none where it cannot be read any
// more, after the journal has been set aside, since its changes belong to data that are gone,
// and has begun anew.
std::optional<TJournalKeeper::TRecovery> TJournalKeeper::Start(const TFoundJournal& found,
                                                               const TBaseIdentity& base,
                                                               const TCopyReader& readCopy) {
    TRecovery recovery{.restored = true, .replacement = {}};
    if (!found.contents.restored) {
        return recovery;
    }
    try {
        recovery.replacement = readCopy(*found.contents.restored);
    } catch (const EInOutError&) {
        NoticeSetAside(found, false, SetAside(found));
        journal_.Begin(base);
        return std::nullopt;
    }
    return recovery;
}

void TJournalKeeper::Replay(const TJournalContents& contents, Torvel& registry,
                            TRecovery& recovery) {
    Torvel& target = recovery.replacement ? *recovery.replacement : registry;
    for (const TChange& change : contents.changes) {
        ApplyChange(target, change);
    }
}

void TJournalKeeper::NoticeSetAside(const TFoundJournal& found, bool otherBase,
                                    const std::string& keptAs) {
    questions_.JournalSetAside({.otherBase = otherBase,
                                .changedAt = found.changedAt,
                                .journal = FileNameOf(journal_.Path()),
                                .keptAs = keptAs});
}

std::string TJournalKeeper::SetAside(const TFoundJournal& found) {
    return FileNameOf(SetJournalAside(journal_.Path(), found.changedAt));
}

void TJournalKeeper::Saved(std::optional<TBaseIdentity> base) {
    journal_.Begin(base);
}

void TJournalKeeper::Restored(const TBaseIdentity& base, TRestoredCopy copy) {
    journal_.Restored(base, std::move(copy));
    TellGap();
}

void TJournalKeeper::Leaving() {
    journal_.Begin(std::nullopt);
}

void TJournalKeeper::Record(const TChange& change) {
    try {
        Write(change);
    } catch (const EInOutError&) {
        TellGap();
        throw;
    }
    TellGap();
}

void TJournalKeeper::TellGap() {
    const TJournal::TGap gap = journal_.Gap();
    if (gap != TJournal::TGap::None && told_.insert(gap).second) {
        questions_.ChangesUnprotected({.gap = gap,
                                       .reason = journal_.GapReason(),
                                       .keptAs = FileNameOf(journal_.SetAsideName())});
    }
}
