#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "ui/dialogs/Dialogs.h"

// Answers the program's boxes from scripted queues and records every box it was shown.
// A box asked for with an empty queue counts as unexpected, answers No (or the empty
// text) and is recorded like any other.
class FakeDialogs : public TDialogs {
public:
    enum class Type {
        Ask,
        Notify,
        Error,
        Input,
        SaveFile,
        Printer,
        Preview,
        Folder,
        Choice,
        Server,
        Password,
        OpenFile,
        ListPreview
    };
    struct Box {
        Type type;
        TBoxKind kind;  // Plain for Error and Input
        QString text;   // for Input: the caption, then a line feed, then the prompt; for
                        // SaveFile: the caption, a line feed, the suggested path
    };

    TAnswer Ask(TBoxKind kind, const QString& text) override;
    void Notify(TBoxKind kind, const QString& text) override;
    void ShowError(const QString& text) override;
    QString InputBox(const QString& caption, const QString& prompt) override;
    TFileChoice ChooseSaveFile(const QString& caption, const QString& suggested,
                               const QStringList& kinds) override;
    // Both print boxes send the pages to the queued PDF file; an empty name cancels.
    bool ChoosePrinter(QPrinter& printer) override;
    bool PreviewPrint(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override;
    // Folder: the text is the caption; Choice: the caption, a line feed and the items, one a
    // line. Both answer from their own queues (empty text, -1 when unexpected).
    QString ChooseFolder(const QString& caption, const QString& start) override;
    int ChooseItem(const QString& caption, const QString& prompt,
                   const QStringList& items) override;
    // Server: the text is empty; Password: the prompt. Both answer from their own queues
    // (cancelled when unexpected).
    bool ChooseServer(TServerAddress& address) override;
    QString AskPassword(const QString& prompt) override;
    // OpenFile: the text is the caption; ListPreview: the counts, then a line feed and each
    // line that cannot be taken, one a line. Both answer from their own queues (cancelled when
    // unexpected); a queued preview answer may change the preview before it confirms.
    QString ChooseOpenFile(const QString& caption, const QString& start,
                           const QStringList& kinds) override;
    bool PreviewList(TListPreview& preview) override;
    void QueueOpenFile(const QString& path) { openFiles_.push_back(path); }
    void QueueListAnswer(std::function<bool(TListPreview&)> answer) {
        listAnswers_.push_back(std::move(answer));
    }

    void QueueFolder(const QString& folder) { folders_.push_back(folder); }
    void QueueChoice(int index) { choices_.push_back(index); }
    void QueueServer(const TServerAddress& address) { servers_.push_back(address); }
    void QueuePassword(const QString& password) { passwords_.push_back(password); }
    void QueueAnswer(TAnswer answer) { answers_.push_back(answer); }
    void QueueInput(const QString& text) { inputs_.push_back(text); }
    // Runs once while the next input box is up, before it answers, as the box's own event loop
    // would let the rest of the program run meanwhile.
    void WhileNextInput(std::function<void()> meanwhile) {
        whileInput_.push_back(std::move(meanwhile));
    }
    void QueueFileChoice(const TFileChoice& choice) { files_.push_back(choice); }
    void QueuePrinterFile(const QString& pdfPath) { printers_.push_back(pdfPath); }
    const QStringList& OfferedKinds() const { return kinds_; }

    const std::vector<Box>& Boxes() const { return boxes_; }
    QStringList Texts() const;  // the text of every box shown, in order
    int Unexpected() const { return unexpected_; }
    bool AllAnswersUsed() const {
        return answers_.empty() && inputs_.empty() && files_.empty() && printers_.empty() &&
               folders_.empty() && choices_.empty() && servers_.empty() && passwords_.empty() &&
               openFiles_.empty() && listAnswers_.empty() && whileInput_.empty();
    }
    void Clear();

private:
    bool SetUpPrinter(QPrinter& printer);

    std::vector<Box> boxes_;
    std::deque<TAnswer> answers_;
    std::deque<QString> inputs_;
    std::deque<std::function<void()>> whileInput_;
    std::deque<TFileChoice> files_;
    std::deque<QString> printers_;
    QStringList kinds_;
    std::deque<QString> folders_;
    std::deque<int> choices_;
    std::deque<TServerAddress> servers_;
    std::deque<QString> passwords_;
    std::deque<QString> openFiles_;
    std::deque<std::function<bool(TListPreview&)>> listAnswers_;
    int unexpected_ = 0;
};
