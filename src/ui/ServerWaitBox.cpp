#include "ui/ServerWaitBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include "ui/WorkerRun.h"

namespace {

const QString kWaiting = QStringLiteral("Ожидание ответа сервера…");

// While it lives, the user's input reaches no window, nor does a request to close one.
class TInputHold : public QObject {
public:
    TInputHold() { QCoreApplication::instance()->installEventFilter(this); }
    ~TInputHold() override { QCoreApplication::instance()->removeEventFilter(this); }
    TInputHold(const TInputHold&) = delete;
    TInputHold& operator=(const TInputHold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::Close:
                event->ignore();
                return true;
            default:
                return QObject::eventFilter(watched, event);
        }
    }
};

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
        showBox.start(kBoxDelay - kMoment);
        loop.exec();
        QGuiApplication::restoreOverrideCursor();
    }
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
