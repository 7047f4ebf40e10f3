#pragma once

#include <QObject>

class QEvent;

// While it lives, the user's clicks, keys and requests to close a window reach no window: the
// window's thread takes events (it paints, its clock goes on) while nothing the user does can
// slip in between the steps of a command that waits.
class TInputHold : public QObject {
public:
    TInputHold();
    ~TInputHold() override;
    TInputHold(const TInputHold&) = delete;
    TInputHold& operator=(const TInputHold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
