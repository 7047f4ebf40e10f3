// Progress of long Open and Save: the wait cursor always, the box only for long work.
#include <QGuiApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QWidget>
#include <QtTest>
#include <chrono>

#include "ui/ProgressBox.h"

using namespace std::chrono_literals;

class TestProgressBox : public QObject {
    Q_OBJECT

private slots:
    void quickWorkShowsOnlyTheWaitCursor();
    void longWorkShowsABoxThatFollowsTheWork();
};

void TestProgressBox::quickWorkShowsOnlyTheWaitCursor() {
    QWidget window;
    {
        TProgressBox progress(&window, QStringLiteral("Загрузка данных…"), 10s);
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        progress.Report(10, 100);
        progress.Report(100, 100);
        QVERIFY(progress.Box() == nullptr);
    }
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

void TestProgressBox::longWorkShowsABoxThatFollowsTheWork() {
    QWidget window;
    window.show();
    QPointer<QProgressDialog> box;
    {
        TProgressBox progress(&window, QStringLiteral("Сохранение данных…"), 0ms);
        progress.Report(250, 1000);
        box = progress.Box();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->labelText(), QStringLiteral("Сохранение данных…"));
        QCOMPARE(box->value() * 4, box->maximum());
        QTest::qWait(60);  // past the repaint interval, so the next report is shown
        progress.Report(1000, 1000);
        QCOMPARE(box->value(), box->maximum());
    }
    QVERIFY(box.isNull());
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);
}

QTEST_MAIN(TestProgressBox)
#include "tst_progressbox.moc"
