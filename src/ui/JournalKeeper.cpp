/*
 * Decides what becomes of the journal file at Open, Save and exit. Opened passes what it finds to
 * Settle, which sets the file aside, replays its changes into the register or removes it, and then
 * begins or continues the journal for the loaded base. The owned_ flag links the calls: outside
 * Settle, the file under the journal's name is deleted only while the flag is set.
 */
#include "ui/JournalKeeper.h"

#include <QDateTime>

#include "registry/AutoArray.h"
#include "ui/Dialogs.h"
#include "ui/MainLink.h"

namespace {

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name. For
// "data/baza.txt" the slash is at 4 and the name starts at 5.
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

}  // namespace

QString JournalDate(std::int64_t secondsSinceEpoch) {
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toString(u"dd.MM.yyyy HH:mm");
}

TJournalKeeper::TJournalKeeper(TDialogs& dialogs, TMainLink& main, const std::string& baseName)
    : dialogs_(dialogs), main_(main), journal_(JournalName(baseName)) {}

void TJournalKeeper::Opened(const TBaseFile& BaseFile, Torvel& AutoBase) {
    journal_.Begin(std::nullopt);
    if (owned_) {
        RemoveJournal(journal_.Path());
    }
    Settle(FindJournal(journal_.Path()), BaseFile.Identity().value(), AutoBase);
}

void TJournalKeeper::Settle(const TFoundJournal& found, const TBaseIdentity& base,
                            Torvel& AutoBase) {
    using TState = TFoundJournal::TState;
    // Stays false until the found file has been dealt with: if setting it aside or replaying it
    // throws, a later Saved or Leaving leaves the file where it is.
    owned_ = false;
    const bool holdsChanges = found.state == TState::Readable && !found.contents.changes.empty();
    // A readable journal without changes is not compared with the base; it falls through to the
    // removal below.
    if (found.state == TState::Unusable || (holdsChanges && found.contents.base != base)) {
        SetAside(found);
    } else if (holdsChanges && Offer(found, AutoBase)) {
        journal_.Continue(base, found.contents);
        owned_ = true;
        return;
    } else if (found.state != TState::Missing) {
        RemoveJournal(journal_.Path());
    }
    owned_ = true;
    journal_.Begin(base);
}

// Only a plain No gives the changes up; a box closed without an answer keeps them, since
// the user can still load the file again without them but could not get them back.
bool TJournalKeeper::Offer(const TFoundJournal& found, Torvel& AutoBase) {
    const auto& changes = found.contents.changes;
    if (dialogs_.Ask(TBoxKind::Plain, AskRestore(changes.size(), found.changedAt)) == TAnswer::No) {
        return false;
    }
    // The changes go straight into the register in journal order, without Record, since Settle
    // then continues the same journal that already holds them.
    for (const TChange& change : changes) {
        ApplyChange(AutoBase, change);
    }
    main_.ShowCount();
    main_.MarkChanged();
    return true;
}

void TJournalKeeper::SetAside(const TFoundJournal& found) {
    const QString aside = FileNameOf(SetJournalAside(journal_.Path(), found.changedAt));
    dialogs_.Notify(TBoxKind::Plain, found.state == TFoundJournal::TState::Readable
                                         ? ForeignNotice(found.changedAt, aside)
                                         : UnusableNotice(FileNameOf(journal_.Path()), aside));
}

void TJournalKeeper::Saved(const TBaseFile& BaseFile) {
    journal_.Begin(std::nullopt);
    if (!owned_) {
        return;  // a journal nobody has looked at yet stays for the next Open
    }
    RemoveJournal(journal_.Path());
    journal_.Begin(BaseFile.Identity());
}

void TJournalKeeper::Leaving() {
    journal_.Begin(std::nullopt);
    if (owned_) {
        RemoveJournal(journal_.Path());
    }
}

void TJournalKeeper::Record(const TChange& change) {
    journal_.Append(change);
}
