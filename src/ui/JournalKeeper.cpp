/*
 * Looks after the journal that holds unsaved changes, so that they can be restored after a crash.
 * Opened looks for a journal left beside the data file, and Settle offers its changes, sets it
 * aside or removes it before a journal for this file begins. After that Record appends each
 * change, Saved starts over for the saved file and Leaving ends the journal's tie to it. Whenever
 * the journal cannot protect the changes, TellGap warns the user, once for each kind of gap until
 * the next Opened.
 */
#include "ui/JournalKeeper.h"

#include <QDateTime>
#include <utility>

#include "files/InOutError.h"
#include "registry/AutoArray.h"
#include "ui/Dialogs.h"

namespace {

// Also works for a path without a slash: rfind then gives npos, and npos + 1 wraps to 0, so the
// whole text is kept. "data/baza.txt" gives "baza.txt".
QString FileNameOf(const std::string& path) {
    return QString::fromStdString(path.substr(path.rfind('/') + 1));
}

QString AskRestore(std::size_t records, std::int64_t changedAt) {
    return QStringLiteral(
               "Найдены несохранённые изменения (записей в журнале: %1) от %2.\n\n"
               "Восстановить их?")
        .arg(records)
        .arg(JournalDate(changedAt));
}

QString AskRestoreDamaged(const TFoundJournal& found, const QString& aside) {
    return QStringLiteral(
               "Найдены несохранённые изменения (записей в журнале: %1) от %2, но журнал "
               "повреждён: не удалось прочитать записей, следующих за ними: %3.\n\n"
               "Весь журнал сохранён в файле \"%4\".\n\nВосстановить прочитанные изменения?")
        .arg(found.contents.changes.size())
        .arg(JournalDate(found.changedAt))
        .arg(found.contents.unreadableRecords)
        .arg(aside);
}

QString ForeignNotice(std::int64_t changedAt, const QString& aside) {
    return QStringLiteral(
               "Найден журнал несохранённых изменений от %1, но файл \"baza.txt\" "
               "с тех пор изменён или заменён, и применить журнал нельзя.\n\n"
               "Журнал сохранён в файле \"%2\".")
        .arg(JournalDate(changedAt), aside);
}

QString UnusableNotice(const QString& journal, const QString& aside) {
    return QStringLiteral(
               "Журнал несохранённых изменений \"%1\" повреждён или недоступен, "
               "и применить его нельзя.\n\nОн сохранён в файле \"%2\".")
        .arg(journal, aside);
}

// The first two gaps last until the user saves and share the closing sentence. A journal set aside
// starts again with the next change, so that case has its own ending. No gap gives an empty text.
QString GapNotice(const TJournal& journal) {
    const QString unprotected =
        QStringLiteral("Несохранённые изменения не защищены от сбоя, пока их не сохранят.");
    switch (journal.Gap()) {
        case TJournal::TGap::CannotCreate:
            return QStringLiteral(
                       "Журнал несохранённых изменений нельзя создать в папке "
                       "файла данных: %1.\n\n")
                       .arg(QString::fromStdString(journal.GapReason())) +
                   unprotected;
        case TJournal::TGap::NameTaken:
            return QStringLiteral(
                       "Журнал несохранённых изменений этого файла данных ведёт "
                       "другая копия программы; у каждой копии свои несохранённые "
                       "изменения.\n\n") +
                   unprotected;
        case TJournal::TGap::SetAside:
            return QStringLiteral(
                       "Запись в журнал несохранённых изменений не удалась, и исправить журнал "
                       "нельзя. Он сохранён в файле \"%1\".\n\nНесохранённые изменения не "
                       "защищены от сбоя, пока журнал не начнётся заново со следующим "
                       "изменением.")
                .arg(FileNameOf(journal.SetAsideName()));
        case TJournal::TGap::None:
            break;
    }
    return {};
}

}  // namespace

// The seconds are shown in the computer's local time.
QString JournalDate(std::int64_t secondsSinceEpoch) {
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toString(u"dd.MM.yyyy HH:mm");
}

TJournalKeeper::TJournalKeeper(TDialogs& dialogs, const std::string& baseName)
    : dialogs_(dialogs), journal_(JournalName(baseName)) {}

// Returns true if changes from a journal were applied to AutoBase, which then differs from the
// file. The file must have an identity by now, as value() throws without one. Clearing told_ lets
// the warnings appear again for the newly opened file.
bool TJournalKeeper::Opened(const TBaseFile& BaseFile, Torvel& AutoBase) {
    journal_.Begin(std::nullopt);
    told_.clear();
    return Settle(FindJournal(journal_.Path()), BaseFile.Identity().value(), AutoBase);
}

bool TJournalKeeper::Settle(TFoundJournal found, const TBaseIdentity& base, Torvel& AutoBase) {
    using TState = TFoundJournal::TState;
    // Only a journal with something to lose is worth a notice. An empty, undamaged one is simply
    // removed below, even if it belongs to another state of the file.
    const bool mayHoldChanges = found.HoldsChanges() || found.Damaged();
    if (found.state == TState::Unusable || (mayHoldChanges && found.contents.base != base)) {
        const QString aside = SetAside(found);
        // A readable journal gets into this branch only because its base differs from the open
        // file, so the notice says that the file was changed; otherwise the journal itself is at
        // fault.
        dialogs_.Notify(TBoxKind::Plain, found.state == TState::Readable
                                             ? ForeignNotice(found.changedAt, aside)
                                             : UnusableNotice(FileNameOf(journal_.Path()), aside));
    } else if (found.Damaged()) {
        return OfferDamaged(std::move(found), base, AutoBase);
    } else if (found.HoldsChanges() &&
               Offer(AskRestore(found.contents.changes.size(), found.changedAt), found, AutoBase)) {
        // The journal found is carried on, with the restored changes still in it, so they stay
        // protected until the next save. Returning here skips the Begin below, which would start a
        // new one. A No to the offer falls through to the removal instead.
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
                                  Torvel& AutoBase) {
    const QString aside = SetAside(found);
    // Lets go of the old file, now set aside, before Begin or Restart starts a journal again.
    found.file.reset();
    // Not one record could be read, so there is nothing to offer and the user is just told where
    // the journal went.
    if (found.contents.changes.empty()) {
        dialogs_.Notify(TBoxKind::Plain, UnusableNotice(FileNameOf(journal_.Path()), aside));
        journal_.Begin(base);
        return false;
    }
    if (!Offer(AskRestoreDamaged(found, aside), found, AutoBase)) {
        journal_.Begin(base);
        return false;
    }
    // The old journal is set aside, so the restored changes are handed to a new one; otherwise a
    // second crash before saving would lose them. Starting it can fail, hence the check for a gap.
    journal_.Restart(base, std::move(found.contents.changes));
    TellGap();
    return true;
}

// Only a plain No gives the changes up; a box closed without an answer keeps them, since
// the user can still load the file again without them but could not get them back.
bool TJournalKeeper::Offer(const QString& question, const TFoundJournal& found, Torvel& AutoBase) {
    if (dialogs_.Ask(TBoxKind::Plain, question) == TAnswer::No) {
        return false;
    }
    // Applied in the order recorded: a change names its entry by index, and what an index refers
    // to can depend on the changes before it.
    for (const TChange& change : found.contents.changes) {
        ApplyChange(AutoBase, change);
    }
    return true;
}

// Returns the new name without its folder, as the notices show it.
QString TJournalKeeper::SetAside(const TFoundJournal& found) {
    return FileNameOf(SetJournalAside(journal_.Path(), found.changedAt));
}

void TJournalKeeper::Saved(const TBaseFile& BaseFile) {
    // Saving changes the file's identity. The journal has to carry the new one, or Settle would
    // take it for a foreign journal at the next opening.
    journal_.Begin(BaseFile.Identity());
}

void TJournalKeeper::Leaving() {
    journal_.Begin(std::nullopt);
}

void TJournalKeeper::Record(const TChange& change) {
    // A gap is told on both paths, since Append may leave one with or without throwing. The
    // exception goes on, so that the caller learns that the change was not recorded.
    try {
        journal_.Append(change);
    } catch (const EInOutError&) {
        TellGap();
        throw;
    }
    TellGap();
}

void TJournalKeeper::TellGap() {
    const TJournal::TGap gap = journal_.Gap();
    // insert reports true only the first time a kind of gap is added, so a gap that lasts over
    // many changes brings up one box, not one for each change.
    if (gap != TJournal::TGap::None && told_.insert(gap).second) {
        dialogs_.Notify(TBoxKind::Warning, GapNotice(journal_));
    }
}

// Unlike the box, this does not depend on told_: the text stays for as long as the gap does and is
// empty again once it ends.
QString TJournalKeeper::UnprotectedStatus() const {
    return journal_.Gap() == TJournal::TGap::None ? QString()
                                                  : QStringLiteral("Изменения не защищены от сбоя");
}
