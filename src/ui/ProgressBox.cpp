/*
 * Keeps the wait cursor up for the object's lifetime and adds a progress box once the delay has
 * passed. Report drives it: the first call after the delay creates the box, and later calls move
 * its bar.
 */
#include "ui/ProgressBox.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressDialog>
#include <algorithm>
#include <utility>

namespace {

constexpr int kSteps = 1000;
constexpr qint64 kRepaintMs = 50;  // often enough to look alive, rare enough to cost nothing

}  // namespace

TProgressBox::TProgressBox(QWidget* parent, QString label, std::chrono::milliseconds delay)
    : parent_(parent), label_(std::move(label)), delay_(delay) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    started_.start();
}

TProgressBox::~TProgressBox() {
    // box_ is null when the work ended within the delay, and deleting null does nothing.
    delete box_;
    QGuiApplication::restoreOverrideCursor();
}

void TProgressBox::Report(std::uint64_t done, std::uint64_t total) {
    if (!box_) {
        if (started_.elapsed() < delay_.count()) {
            return;
        }
        Show();
    } else if (lastPaint_.elapsed() < kRepaintMs) {
        return;
    }
    // done is capped at total, so 3 of 4 gives step 750 and 5 of 4 gives 1000. A zero total shows
    // a full bar, which avoids dividing by zero.
    const auto step =
        total == 0 ? kSteps : static_cast<int>(std::min(done, total) * kSteps / total);
    box_->setValue(step);
    // Repaint only: the user's clicks and keys must not start anything while the work runs.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    lastPaint_.start();
}

void TProgressBox::Show() {
    box_ = new QProgressDialog(label_, QString(), 0, kSteps, parent_);
    box_->setWindowModality(Qt::WindowModal);
    box_->setMinimumDuration(0);
    // Otherwise the box would hide itself on reaching kSteps, while the work may still be
    // finishing.
    box_->setAutoClose(false);
    box_->setAutoReset(false);
    box_->show();
}
