// Progress of long Open and Save: the work runs on a thread of its own; the wait cursor
// shows always, the box only for long work, and its "Отмена" stops the work.
#include <QGuiApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "os/InOutError.h"
#include "ui/dialogs/ProgressBox.h"

using namespace std::chrono_literals;

namespace {

// Calls `check` on the window's thread every few milliseconds until it returns true.
void Poll(QObject* context, std::function<bool()> check) {
    // The timer belongs to `context`, so a check that never returns true stops when that object is
    // destroyed. The references captured by the check must stay valid until then.
    auto* timer = new QTimer(context);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, check] {
        if (check()) {
            // The timer is running its own timeout signal here, so deletion is left to the event
            // loop.
            timer->deleteLater();
        }
    });
    timer->start(5);
}

// Blocks the calling thread, so it belongs in the work: on the window's thread it would hold up
// the very timers that set the flag.
void WaitFor(const std::atomic<bool>& flag) {
    while (!flag.load()) {
        std::this_thread::sleep_for(1ms);
    }
}

}  // namespace

class TestProgressBox : public QObject {
    Q_OBJECT

private slots:
    void quickWorkShowsOnlyTheWaitCursor();
    void longWorkShowsABoxThatFollowsTheWork();
    void cancelStopsTheWork();
    void anErrorOfTheWorkReachesTheCaller();
    void responsiveWaitTicksBeforeTheBox();
};

void TestProgressBox::quickWorkShowsOnlyTheWaitCursor() {
    QWidget window;
    {
        // The 10s delay is far longer than two reports take, so no box is due. The inner block
        // destroys `progress` before the last check, which expects the cursor to be restored.
        TProgressBox progress(&window, QStringLiteral("Загрузка данных…"), 10s);
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        int reports = 0;
        QVERIFY(progress.Run([&reports](TProgress& report) {
            report.Report(10, 100);
            report.Report(100, 100);
            reports = 2;
        }));
        QCOMPARE(reports, 2);
        QVERIFY(progress.Box() == nullptr);
    }
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void TestProgressBox::longWorkShowsABoxThatFollowsTheWork() {
    QWidget window;
    window.show();
    TProgressBox progress(&window, QStringLiteral("Сохранение данных…"), 0ms);
    std::atomic<bool> seen{false};
    // QPointer turns null by itself when the dialog is destroyed, which lets the last check look
    // at it after Run.
    QPointer<QProgressDialog> box;
    Poll(&window, [&] {
        box = progress.Box();
        // Compares a ratio, so the test doesn't depend on the box's scale: 250 of 1000 is a
        // quarter, and 250 * 4 == 1000, just as 25 * 4 == 100.
        if (!box || box->value() * 4 != box->maximum()) {
            return false;
        }
        seen = true;
        return true;
    });
    QVERIFY(progress.Run([&seen](TProgress& report) {
        report.Report(250, 1000);
        // Holds the work at a quarter until the poll has seen it; otherwise the next report could
        // overwrite that value between two polls.
        WaitFor(seen);
        report.Report(1000, 1000);
    }));
    QVERIFY(seen);
    QVERIFY(box.isNull());  // gone with the work
}

void TestProgressBox::cancelStopsTheWork() {
    QWidget window;
    window.show();
    TProgressBox progress(&window, QStringLiteral("Загрузка данных…"), 0ms);
    QString cancelText;
    QString label;
    Qt::WindowModality modality = Qt::NonModal;
    Poll(&window, [&] {
        QProgressDialog* box = progress.Box();
        if (!box || !box->isVisible()) {
            return false;
        }
        // The properties are copied before the click and compared after Run, because the box may
        // be gone by then and the test macros' bare return doesn't fit a lambda that returns bool.
        modality = box->windowModality();
        label = box->labelText();
        auto* cancel = box->findChild<QPushButton*>();
        cancelText = cancel->text();
        QTest::mouseClick(cancel, Qt::LeftButton);
        return true;
    });
    int reports = 0;
    QVERIFY(!progress.Run([&reports](TProgress& report) {
        // The loop has no exit of its own, so the work can end only from within Report. The count
        // rises after a report returns, so `reports > 0` means that work went on before the
        // cancel.
        for (;; ++reports) {
            report.Report(1, 2);
            std::this_thread::sleep_for(1ms);
        }
    }));
    QCOMPARE(cancelText, QStringLiteral("Отмена"));
    QCOMPARE(modality, Qt::WindowModal);
    QCOMPARE(label, QStringLiteral("Загрузка данных…"));
    QVERIFY(reports > 0);
}

void TestProgressBox::anErrorOfTheWorkReachesTheCaller() {
    QWidget window;
    TProgressBox progress(&window, QStringLiteral("Загрузка данных…"));
    try {
        // Thrown on the work's thread, the error has to come out of Run on this one with its type
        // and code intact.
        progress.Run([](TProgress&) { throw EInOutError(EInOutError::kAccessDenied); });
        QFAIL("no error");
    } catch (const EInOutError& error) {
        QCOMPARE(error.Code(), EInOutError::kAccessDenied);
    }
}

QTEST_MAIN(TestProgressBox)
#include "tst_progressbox.moc"

// Past its still time the window's thread turns to its timers again, and no box shows for
// work that ends before the box is due.
void TestProgressBox::responsiveWaitTicksBeforeTheBox() {
    QWidget window;
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &window, [&ticks] { ++ticks; });
    tick.start(5);
    bool boxSeen = false;
    std::atomic<bool> looked{false};
    TProgressBox progress(&window, QStringLiteral("Поиск…"), 1s, 20ms);
    // At 100ms the 20ms still time is over and the 1s box delay is not. The work waits for this
    // look and then runs 50ms more, ending well before a box is due.
    QTimer::singleShot(100ms, &window, [&] {
        boxSeen = progress.Box() != nullptr;
        looked.store(true);
    });
    QVERIFY(progress.Run([&looked](TProgress&) {
        WaitFor(looked);
        std::this_thread::sleep_for(50ms);
    }));
    // From 20ms to 100ms a 5ms timer could fire about 16 times, so asking for more than 5 leaves
    // room for a slow machine.
    QVERIFY(ticks > 5);
    QVERIFY(!boxSeen);
}
