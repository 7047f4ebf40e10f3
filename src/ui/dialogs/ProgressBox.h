#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "os/Progress.h"

class QEventLoop;
class QWidget;
class TWorkerRun;

// Runs a long Open or Save on a thread of its own, so that the window never freezes. The
// wait cursor shows at once; once the work has run longer than the delay, a window-modal box
// shows a moving bar and an "Отмена" button. The user's clicks and keys reach nothing else
// while the work runs. The window's thread waits without taking events for `blockFor` at
// most (the whole delay unless less is given), and then goes on painting until the box
// shows. The delay stays well under half a second, the longest a window may stand still
// without a moving bar, unless the window's thread takes events before it.
class TProgressBox {
public:
    static constexpr std::chrono::milliseconds kDelay{200};

    TProgressBox(QWidget* parent, QString label, std::chrono::milliseconds delay = kDelay,
                 std::optional<std::chrono::milliseconds> blockFor = std::nullopt);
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

    // The box, while it is shown; for tests.
    QProgressDialog* Box() const { return box_; }

private:
    void Show();
    // Lets the window take events, all input held, until the delay is over or the work has
    // ended; true when it has ended.
    bool EndsBeforeTheBox(TWorkerRun& run, QEventLoop& loop);

    QWidget* parent_;
    QString label_;
    std::chrono::milliseconds delay_;
    std::chrono::milliseconds blockFor_;
    QPointer<QProgressDialog> box_;
};
