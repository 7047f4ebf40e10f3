#include "ui/dialogs/ProgressBox.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>

#include "ui/dialogs/InputHold.h"
#include "ui/dialogs/WorkerRun.h"

namespace {

constexpr int kSteps = 1000;
constexpr int kRepaintMs = 50;  // often enough to look alive, rare enough to cost nothing
const QString kCancel = QStringLiteral("Отмена");

// The work's side: reports are kept for the window's thread to show, and a report after the
// user's cancel ends the work.
class TSharedProgress : public TProgress {
public:
    void Report(std::uint64_t done, std::uint64_t total) override {
        if (cancelled_.load()) {
            throw ECancelled();
        }
        step_.store(total == 0 ? kSteps : static_cast<int>(std::min(done, total) * kSteps / total));
    }
    int Step() const { return step_.load(); }
    void Cancel() { cancelled_.store(true); }

private:
    std::atomic<int> step_{0};
    std::atomic<bool> cancelled_{false};
};

}  // namespace

TProgressBox::TProgressBox(QWidget* parent, QString label, std::chrono::milliseconds delay,
                           std::optional<std::chrono::milliseconds> blockFor)
    : parent_(parent),
      label_(std::move(label)),
      delay_(delay),
      blockFor_(std::min(blockFor.value_or(delay), delay)) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

TProgressBox::~TProgressBox() {
    delete box_;
    QGuiApplication::restoreOverrideCursor();
}

bool TProgressBox::Run(const std::function<void(TProgress&)>& work) {
    TSharedProgress progress;
    QEventLoop loop;
    TWorkerRun run([&work, &progress] { work(progress); }, loop);

    // Work that ends before the box is due runs as any other command does: the window takes
    // no events meanwhile, so nothing the user does can slip in between.
    if (!run.EndsWithin(blockFor_) && !EndsBeforeTheBox(run, loop)) {
        Show();
        box_->setValue(progress.Step());
        QObject::connect(box_, &QProgressDialog::canceled, [&progress] { progress.Cancel(); });
        QTimer tick;
        tick.setInterval(kRepaintMs);
        QObject::connect(&tick, &QTimer::timeout, [&] { box_->setValue(progress.Step()); });
        tick.start();
        loop.exec();
    }
    delete box_;  // the work has ended
    try {
        run.Finish();
    } catch (const ECancelled&) {
        return false;
    }
    return true;
}

bool TProgressBox::EndsBeforeTheBox(TWorkerRun& run, QEventLoop& loop) {
    if (blockFor_ >= delay_) {
        return false;
    }
    const TInputHold hold;
    QTimer due;
    due.setSingleShot(true);
    QObject::connect(&due, &QTimer::timeout, &loop, &QEventLoop::quit);
    due.start(delay_ - blockFor_);
    loop.exec();
    // The work's end may have quit the loop, or be on its way to the next one.
    return run.EndsWithin(std::chrono::milliseconds(0));
}

void TProgressBox::Show() {
    box_ = new QProgressDialog(label_, kCancel, 0, kSteps, parent_);
    box_->setWindowModality(Qt::WindowModal);
    box_->setMinimumDuration(0);
    box_->setAutoClose(false);
    box_->setAutoReset(false);
    box_->show();
}
