#pragma once

#include <QLineEdit>

// A single-line field whose maximum length limits what the user types or pastes. A value
// the program puts in is shown whole even when it is longer; the user can then shorten it
// but never lengthen it, so a looked-up value is never cut behind the user's back.
class TFieldEdit : public QLineEdit {
    Q_OBJECT

public:
    // A capacity of 0 sets no limit.
    TFieldEdit(QWidget* parent, int capacity);

    void ShowValue(const QString& text);

private:
    void FollowText(const QString& text);

    int capacity_;
};
