#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <chrono>
#include <functional>

#include "document/ServerWait.h"

class QWidget;

// Runs the register document's talk with the server on a thread of its own, so that no
// server, however slow or far away, stops the window: an answer within a moment comes as any
// command's does; after that the window keeps painting and its clock keeps going, while the
// user's clicks and keys reach no window until the answer; after a second a window-modal box
// says that the server is being waited for. It has no "Отмена": a change sent may be made or
// not, and only the server's answer (or its silence, which the connection notices within
// seconds) tells which.
class TServerWaitBox : public TServerWait {
public:
    explicit TServerWaitBox(QWidget* parent);

    void Run(const std::function<void()>& work) override;

    // The box, while it is shown; for tests.
    QProgressDialog* Box() const { return box_; }

    static constexpr std::chrono::milliseconds kMoment{50};
    static constexpr std::chrono::milliseconds kBoxDelay{1000};

private:
    void Show();

    QWidget* parent_;
    QPointer<QProgressDialog> box_;
};
