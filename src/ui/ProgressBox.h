#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "files/Progress.h"

class QWidget;

// Runs a long Open or Save on a thread of its own, so that the window never freezes. The
// wait cursor shows at once; once the work has run longer than the delay, a window-modal box
// shows a moving bar and an "Отмена" button. The user's clicks and keys reach nothing else
// while the work runs. The delay stays well under half a second, the longest a window may
// stand still without a moving bar.
class TProgressBox {
public:
    TProgressBox(QWidget* parent, QString label,
                 std::chrono::milliseconds delay = std::chrono::milliseconds(200));
    ~TProgressBox();
    TProgressBox(const TProgressBox&) = delete;
    TProgressBox& operator=(const TProgressBox&) = delete;

    // Runs the work, which reports its progress to the given object. Returns true when the
    // work ran to its end and false when the user stopped it; an error that ended the work
    // is thrown here, on the calling thread.
    bool Run(const std::function<void(TProgress&)>& work);

    // The same for work that hands back a result: none when the user stopped it.
    template <typename Result>
    std::optional<Result> RunFor(const std::function<Result(TProgress&)>& work) {
        std::optional<Result> result;
        if (!Run([&work, &result](TProgress& progress) { result.emplace(work(progress)); })) {
            result.reset();
        }
        return result;
    }

    // Work that may run a little longer than a window may stand still without turning to
    // its events: after `still` the window's thread paints and ticks again (taking no input
    // from the user and hearing no sockets) until the box is due.
    void StayResponsiveAfter(std::chrono::milliseconds still) { still_ = still; }

    // The box, while it is shown; for tests.
    QProgressDialog* Box() const { return box_; }

private:
    void Show();

    QWidget* parent_;
    QString label_;
    std::chrono::milliseconds delay_;
    std::chrono::milliseconds still_;
    QPointer<QProgressDialog> box_;
};
