/*
 * Waits for server work in two steps: a short block that takes no events, then a local event loop
 * under an input hold and a wait cursor. Finish comes last, so an error of the work is thrown only
 * after the box is gone and the cursor restored.
 */
#include "ui/dialogs/ServerWaitBox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include "ui/dialogs/InputHold.h"
#include "ui/dialogs/WorkerRun.h"

namespace {

const QString kWaiting = QStringLiteral("Ожидание ответа сервера…");

}  // namespace

TServerWaitBox::TServerWaitBox(QWidget* parent) : parent_(parent) {}

void TServerWaitBox::Run(const std::function<void()>& work) {
    QEventLoop loop;
    TWorkerRun run(work, loop);
    if (!run.EndsWithin(kMoment)) {
        const TInputHold hold;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QTimer showBox;
        showBox.setSingleShot(true);
        QObject::connect(&showBox, &QTimer::timeout, &loop, [this] { Show(); });
        // 50 ms have already passed, so the timer gets 1000 - 50 = 950 ms.
        showBox.start(kBoxDelay - kMoment);
        loop.exec();
        QGuiApplication::restoreOverrideCursor();
    }
    // Still null after a quick answer, and then the delete does nothing.
    delete box_;  // the work has ended
    run.Finish();
}

void TServerWaitBox::Show() {
    box_ = new QProgressDialog(kWaiting, QString(), 0, 0, parent_);
    box_->setObjectName(QStringLiteral("ServerWaitBox"));
    box_->setWindowTitle(QCoreApplication::applicationName());
    box_->setAccessibleName(kWaiting);
    box_->setWindowModality(Qt::WindowModal);
    box_->setMinimumDuration(0);
    box_->setAutoClose(false);
    box_->setAutoReset(false);
    box_->show();
}
