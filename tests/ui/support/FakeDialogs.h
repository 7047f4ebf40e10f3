#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "ui/Dialogs.h"

// Answers the program's boxes from scripted queues and records every box it was shown.
// A box asked for with an empty queue counts as unexpected, answers No (or the empty
// text) and is recorded like any other.
class FakeDialogs : public TDialogs {
public:
    enum class Type { Ask, Notify, Error, Input };
    struct Box {
        Type type;
        TBoxKind kind;  // Plain for Error and Input
        QString text;   // for Input: the caption, then a line feed, then the prompt
    };

    TAnswer Ask(TBoxKind kind, const QString& text) override;
    void Notify(TBoxKind kind, const QString& text) override;
    void ShowError(const QString& text) override;
    QString InputBox(const QString& caption, const QString& prompt) override;

    void QueueAnswer(TAnswer answer) { answers_.push_back(answer); }
    void QueueInput(const QString& text) { inputs_.push_back(text); }

    const std::vector<Box>& Boxes() const { return boxes_; }
    QStringList Texts() const;  // the text of every box shown, in order
    int Unexpected() const { return unexpected_; }
    bool AllAnswersUsed() const { return answers_.empty() && inputs_.empty(); }
    void Clear();

private:
    std::vector<Box> boxes_;
    std::deque<TAnswer> answers_;
    std::deque<QString> inputs_;
    int unexpected_ = 0;
};
