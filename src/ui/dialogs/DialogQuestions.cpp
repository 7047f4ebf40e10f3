/*
 * Turns each question or notice of the document into one message box. The helpers above the
 * methods build the longer texts from the offer or notice they are given, and the methods pass
 * them to dialogs_ and reduce the answer to a bool. Nothing is remembered between calls. What a
 * box closed without an answer means is settled in each question by comparing with Yes or with No.
 */
#include "ui/dialogs/DialogQuestions.h"

#include <QDateTime>

#include "ui/dialogs/Dialogs.h"

namespace {

const QString kAskLoadBesideAnotherCopy = QStringLiteral(
    "Файл данных baza.txt уже открыт другой копией программы. Несохранённые изменения каждой "
    "копии принадлежат только ей и в другой копии не видны.\n\nВсё равно загрузить?");
const QString kAskReplaceChanged = QStringLiteral(
    "Файл данных baza.txt изменён другой программой после загрузки.\n\nЗаменить его данными "
    "этой программы?");
const QString kUnprotected =
    QStringLiteral("Несохранённые изменения не защищены от сбоя, пока их не сохранят.");

// fromStdString reads the bytes as UTF-8, so names must come in that encoding.
QString Name(const std::string& name) {
    return QString::fromStdString(name);
}

// The restore of a kept copy that the changes start from is said before them.
QString RestoredFrom(const TRestoreOffer& offer) {
    return offer.restoredFrom.empty()
               ? QString()
               : QStringLiteral("Они начинаются с восстановления данных из копии \"%1\".\n\n")
                     .arg(Name(offer.restoredFrom));
}

// An empty keptAs means the journal was read whole, and the short question is enough. Otherwise
// the text also gives the number of unreadable records and the file that keeps the journal.
QString AskRestore(const TRestoreOffer& offer) {
    if (offer.keptAs.empty()) {
        return QStringLiteral("Найдены несохранённые изменения (записей в журнале: %1) от %2.\n\n")
                   .arg(offer.changes)
                   .arg(JournalDate(offer.changedAt)) +
               RestoredFrom(offer) + QStringLiteral("Восстановить их?");
    }
    // Each arg() fills the lowest marker left, so the file name goes in last: a name holding "%4"
    // put in earlier would be taken for a marker. RestoredFrom is joined on after the filling for
    // the same reason.
    return QStringLiteral(
               "Найдены несохранённые изменения (записей в журнале: %1) от %2, но журнал "
               "повреждён: не удалось прочитать записей, следующих за ними: %3.\n\n"
               "Весь журнал сохранён в файле \"%4\".\n\n")
               .arg(offer.changes)
               .arg(JournalDate(offer.changedAt))
               .arg(offer.unreadable)
               .arg(Name(offer.keptAs)) +
           RestoredFrom(offer) + QStringLiteral("Восстановить прочитанные изменения?");
}

// CannotCreate and NameTaken end with kUnprotected, as the gap lasts until a save. SetAside has
// its own ending, because there the journal starts again with the next change. None gives an empty
// text.
QString UnprotectedNotice(const TUnprotected& why) {
    switch (why.gap) {
        case TJournal::TGap::CannotCreate:
            return QStringLiteral(
                       "Журнал несохранённых изменений нельзя создать в папке "
                       "файла данных: %1.\n\n")
                       .arg(Name(why.reason)) +
                   kUnprotected;
        case TJournal::TGap::NameTaken:
            return QStringLiteral(
                       "Журнал несохранённых изменений этого файла данных ведёт "
                       "другая копия программы; у каждой копии свои несохранённые "
                       "изменения.\n\n") +
                   kUnprotected;
        case TJournal::TGap::SetAside:
            return QStringLiteral(
                       "Запись в журнал несохранённых изменений не удалась, и исправить журнал "
                       "нельзя. Он сохранён в файле \"%1\".\n\nНесохранённые изменения не "
                       "защищены от сбоя, пока журнал не начнётся заново со следующим "
                       "изменением.")
                .arg(Name(why.keptAs));
        case TJournal::TGap::None:
            break;
    }
    return {};
}

}  // namespace

// In the pattern MM is the month and mm the minutes. For example, 86400 gives "02.01.1970 00:00"
// where local time equals UTC.
QString JournalDate(std::int64_t secondsSinceEpoch) {
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toString(u"dd.MM.yyyy HH:mm");
}

// Only a plain Yes loads the file; a box closed without a button gives None and counts as a
// refusal.
bool TDialogQuestions::LoadBesideAnotherCopy() {
    return dialogs_.Ask(TBoxKind::Warning, kAskLoadBesideAnotherCopy) == TAnswer::Yes;
}

// Here too None counts as No, so the changed file is not replaced without a clear Yes.
bool TDialogQuestions::ReplaceChangedFile() {
    return dialogs_.Ask(TBoxKind::Warning, kAskReplaceChanged) == TAnswer::Yes;
}

// A box closed without an answer keeps the changes, since the user can still load the file
// again without them but could not get them back.
bool TDialogQuestions::RestoreChanges(const TRestoreOffer& offer) {
    return dialogs_.Ask(TBoxKind::Plain, AskRestore(offer)) != TAnswer::No;
}

void TDialogQuestions::JournalSetAside(const TJournalSetAside& notice) {
    // The arg() that takes two strings fills both markers in one pass, so a percent sign in a file
    // name stays as it is.
    dialogs_.Notify(
        TBoxKind::Plain,
        notice.otherBase
            ? QStringLiteral("Найден журнал несохранённых изменений от %1, но файл \"baza.txt\" "
                             "с тех пор изменён или заменён, и применить журнал нельзя.\n\n"
                             "Журнал сохранён в файле \"%2\".")
                  .arg(JournalDate(notice.changedAt), Name(notice.keptAs))
            : QStringLiteral("Журнал несохранённых изменений \"%1\" повреждён или недоступен, "
                             "и применить его нельзя.\n\nОн сохранён в файле \"%2\".")
                  .arg(Name(notice.journal), Name(notice.keptAs)));
}

void TDialogQuestions::ChangesUnprotected(const TUnprotected& why) {
    dialogs_.Notify(TBoxKind::Warning, UnprotectedNotice(why));
}

// The test is whether a number is present, not its value: record 0 would still be named, and only
// nullopt gives the general text.
void TDialogQuestions::ChangedElsewhere(std::optional<std::int32_t> number) {
    dialogs_.Notify(TBoxKind::Warning,
                    number ? QStringLiteral("Запись %1 изменена другим пользователем. Таблица "
                                            "обновлена.")
                                 .arg(*number)
                           : QStringLiteral("Записи изменены другим пользователем. Таблица "
                                            "обновлена."));
}
