/*
 * Plays the user in window tests: dialogs are noted in boxes_ and answered at once from queues
 * filled beforehand. Each kind of question has its own queue, so answers must be queued in the
 * order of the questions of that kind, whatever comes between them. A question that finds its
 * queue empty adds to unexpected_ and gets a refusal or an empty answer, which lets the tested
 * code run on. The note is made before the queue is looked at, so unanswered questions are
 * recorded too.
 */
#include "support/FakeDialogs.h"

#include <QPrinter>

#include "ui/import/ListPreview.h"

TAnswer FakeDialogs::Ask(TBoxKind kind, const QString& text) {
    boxes_.push_back({Type::Ask, kind, text});
    if (answers_.empty()) {
        ++unexpected_;
        return TAnswer::No;
    }
    const TAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void FakeDialogs::Notify(TBoxKind kind, const QString& text) {
    boxes_.push_back({Type::Notify, kind, text});
}

void FakeDialogs::ShowError(const QString& text) {
    boxes_.push_back({Type::Error, TBoxKind::Plain, text});
}

QString FakeDialogs::InputBox(const QString& caption, const QString& prompt) {
    boxes_.push_back({Type::Input, TBoxKind::Plain, caption + u'\n' + prompt});
    // The action runs while the box counts as open: after it is noted, before its answer is taken.
    // It may therefore still queue that answer. Having no action is normal and not counted as
    // unexpected.
    if (!whileInput_.empty()) {
        // Taken off the queue before it runs, so an input box opened from within it does not start
        // it again. Such an inner box is answered first: with "a" and "b" queued, it gets "a" and
        // the outer one "b".
        const std::function<void()> meanwhile = std::move(whileInput_.front());
        whileInput_.pop_front();
        meanwhile();
    }
    if (inputs_.empty()) {
        ++unexpected_;
        return {};
    }
    const QString text = inputs_.front();
    inputs_.pop_front();
    return text;
}

TFileChoice FakeDialogs::ChooseSaveFile(const QString& caption, const QString& suggested,
                                        const QStringList& kinds) {
    boxes_.push_back({Type::SaveFile, TBoxKind::Plain, caption + u'\n' + suggested});
    // Holds the kinds of the latest call alone, unlike boxes_, which grows.
    kinds_ = kinds;
    if (files_.empty()) {
        ++unexpected_;
        return {};
    }
    const TFileChoice choice = files_.front();
    files_.pop_front();
    return choice;
}

// Shared by choosing and previewing, which draw on one queue of paths. It notes no box itself; the
// callers do that first.
bool FakeDialogs::SetUpPrinter(QPrinter& printer) {
    if (printers_.empty()) {
        ++unexpected_;
        return false;
    }
    const QString path = printers_.front();
    printers_.pop_front();
    // An empty path is a planned cancel: it uses up its entry but is not counted as unexpected.
    if (path.isEmpty()) {
        return false;
    }
    // Printing goes to a PDF file at the queued path, so no real printer is needed.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return true;
}

bool FakeDialogs::ChoosePrinter(QPrinter& printer) {
    boxes_.push_back({Type::Printer, TBoxKind::Plain, QString()});
    return SetUpPrinter(printer);
}

bool FakeDialogs::PreviewPrint(QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
    boxes_.push_back({Type::Preview, TBoxKind::Plain, QString()});
    if (!SetUpPrinter(printer)) {
        return false;
    }
    // Painting is done before the return, and not at all after a cancel.
    paint(printer);
    return true;
}

QString FakeDialogs::ChooseFolder(const QString& caption, const QString&) {
    boxes_.push_back({Type::Folder, TBoxKind::Plain, caption});
    if (folders_.empty()) {
        ++unexpected_;
        return {};
    }
    const QString folder = folders_.front();
    folders_.pop_front();
    return folder;
}

int FakeDialogs::ChooseItem(const QString& caption, const QString&, const QStringList& items) {
    boxes_.push_back({Type::Choice, TBoxKind::Plain, caption + u'\n' + items.join(u'\n')});
    if (choices_.empty()) {
        ++unexpected_;
        // Zero would mean the first item, so no choice has to be negative.
        return -1;
    }
    const int index = choices_.front();
    choices_.pop_front();
    return index;
}

// The address is left as the caller gave it when no answer is queued.
bool FakeDialogs::ChooseServer(TServerAddress& address) {
    boxes_.push_back({Type::Server, TBoxKind::Plain, QString()});
    if (servers_.empty()) {
        ++unexpected_;
        return false;
    }
    address = servers_.front();
    servers_.pop_front();
    return true;
}

QString FakeDialogs::AskPassword(const QString& prompt) {
    boxes_.push_back({Type::Password, TBoxKind::Plain, prompt});
    if (passwords_.empty()) {
        ++unexpected_;
        return {};
    }
    const QString password = passwords_.front();
    passwords_.pop_front();
    return password;
}

// Boxes without text give an empty string, so positions here match those in boxes_.
QStringList FakeDialogs::Texts() const {
    QStringList texts;
    for (const Box& box : boxes_) {
        texts << box.text;
    }
    return texts;
}

// Drops unused answers along with the notes, so answers for the next step must be queued after
// this call.
void FakeDialogs::Clear() {
    boxes_.clear();
    answers_.clear();
    inputs_.clear();
    whileInput_.clear();
    files_.clear();
    printers_.clear();
    folders_.clear();
    choices_.clear();
    servers_.clear();
    passwords_.clear();
    openFiles_.clear();
    listAnswers_.clear();
    unexpected_ = 0;
}

QString FakeDialogs::ChooseOpenFile(const QString& caption, const QString&, const QStringList&) {
    boxes_.push_back({Type::OpenFile, TBoxKind::Plain, caption});
    if (openFiles_.empty()) {
        ++unexpected_;
        return {};
    }
    const QString path = openFiles_.front();
    openFiles_.pop_front();
    return path;
}

// Notes the counts and then one line for each refused entry, so two refused entries add two lines.
bool FakeDialogs::PreviewList(TListPreview& preview) {
    QString text = preview.Counts();
    for (std::size_t line = 0; line < preview.Entries().refused.size(); ++line) {
        text += u'\n' + preview.RefusedText(line);
    }
    boxes_.push_back({Type::ListPreview, TBoxKind::Plain, text});
    if (listAnswers_.empty()) {
        ++unexpected_;
        return false;
    }
    // The queued answer is a function: it is handed the live preview, can work on it as a user
    // would, and its result decides the outcome.
    const auto answer = std::move(listAnswers_.front());
    listAnswers_.pop_front();
    return answer(preview);
}
