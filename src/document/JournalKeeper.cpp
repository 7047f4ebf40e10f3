/*
 * Decides what happens to a change journal found at Open and keeps the current one in step with
 * the register. Opened looks for a journal and hands it to Settle, which continues it, sets it
 * aside, removes it or leaves it, and starts a new one unless changes were restored. Record, Saved
 * and Leaving then work on that same journal. Gaps in protection go through TellGap, which
 * remembers in told_ what was already said.
 */
#include "document/JournalKeeper.h"

#include <utility>

#include "document/DocumentQuestions.h"
#include "files/InOutError.h"
#include "registry/AutoArray.h"

namespace {

std::string FileNameOf(const std::string& path) {
    // Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned;
    // "a/b.txt" gives "b.txt".
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

TJournalKeeper::TJournalKeeper(TDocumentQuestions& questions, const std::string& baseName)
    : questions_(questions), journal_(JournalName(baseName)) {}

bool TJournalKeeper::Opened(const TBaseIdentity& base, Torvel& registry) {
    journal_.Begin(std::nullopt);
    told_.clear();
    return Settle(FindJournal(journal_.Path()), base, registry);
}

bool TJournalKeeper::Settle(TFoundJournal found, const TBaseIdentity& base, Torvel& registry) {
    using TState = TFoundJournal::TState;
    // The base is compared only where changes may be lost, so an empty journal of another file is
    // simply removed below.
    const bool mayHoldChanges = found.HoldsChanges() || found.Damaged();
    if (found.state == TState::Unusable || (mayHoldChanges && found.contents.base != base)) {
        const std::string keptAs = SetAside(found);
        questions_.JournalSetAside({.otherBase = found.state == TState::Readable,
                                    .changedAt = found.changedAt,
                                    .journal = FileNameOf(journal_.Path()),
                                    .keptAs = keptAs});
    } else if (found.Damaged()) {
        return OfferDamaged(std::move(found), base, registry);
    } else if (found.HoldsChanges() && Offer({.changes = found.contents.changes.size(),
                                              .changedAt = found.changedAt,
                                              .unreadable = 0,
                                              .keptAs = {}},
                                             found, registry)) {
        journal_.Continue(base, std::move(found));
        return true;
    } else if (found.state == TState::Empty || found.state == TState::Readable) {
        RemoveJournal(journal_.Path());  // nothing in it, or changes the user gave up
    }
    // Missing, set aside, removed, or another running copy's, which stays as it is.
    journal_.Begin(base);
    return false;
}

// The whole journal is set aside before anything else, so that no answer and no later
// failure can lose what could not be read.
bool TJournalKeeper::OfferDamaged(TFoundJournal found, const TBaseIdentity& base,
                                  Torvel& registry) {
    const std::string keptAs = SetAside(found);
    // Let go only after the set-aside, and before Begin or Restart starts a journal at the same
    // path.
    found.file.reset();
    if (found.contents.changes.empty()) {
        questions_.JournalSetAside({.otherBase = false,
                                    .changedAt = found.changedAt,
                                    .journal = FileNameOf(journal_.Path()),
                                    .keptAs = keptAs});
        journal_.Begin(base);
        return false;
    }
    const TRestoreOffer offer{.changes = found.contents.changes.size(),
                              .changedAt = found.changedAt,
                              .unreadable = found.contents.unreadableRecords,
                              .keptAs = keptAs};
    if (!Offer(offer, found, registry)) {
        // Refused changes still exist in the copy set aside, unlike those of an undamaged journal,
        // which Settle removes.
        journal_.Begin(base);
        return false;
    }
    journal_.Restart(base, std::move(found.contents.changes));
    TellGap();
    return true;
}

bool TJournalKeeper::Offer(const TRestoreOffer& offer, const TFoundJournal& found,
                           Torvel& registry) {
    if (!questions_.RestoreChanges(offer)) {
        return false;
    }
    // Order matters, since positions count the entries left by earlier changes: after a Delete of
    // record 3, an edit at index 2 means the former fourth record.
    for (const TChange& change : found.contents.changes) {
        ApplyChange(registry, change);
    }
    return true;
}

std::string TJournalKeeper::SetAside(const TFoundJournal& found) {
    return FileNameOf(SetJournalAside(journal_.Path(), found.changedAt));
}

void TJournalKeeper::Saved(std::optional<TBaseIdentity> base) {
    journal_.Begin(base);
}

void TJournalKeeper::Leaving() {
    journal_.Begin(std::nullopt);
}

void TJournalKeeper::Record(const TChange& change) {
    try {
        journal_.Append(change);
    } catch (const EInOutError&) {
        // Told before the rethrow, which keeps the caller from making a change that was refused.
        TellGap();
        throw;
    }
    // Append can also return with a gap open; the change then goes ahead unprotected.
    TellGap();
}

void TJournalKeeper::TellGap() {
    const TJournal::TGap gap = journal_.Gap();
    // insert yields true only for a gap not yet in the set, so each is told once until Opened
    // clears it; a Save does not.
    if (gap != TJournal::TGap::None && told_.insert(gap).second) {
        questions_.ChangesUnprotected({.gap = gap,
                                       .reason = journal_.GapReason(),
                                       .keptAs = FileNameOf(journal_.SetAsideName())});
    }
}
