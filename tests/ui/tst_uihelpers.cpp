// Small pieces of the user interface: the application title, the clock, the font and the
// release of a replaced register.
#include <QFontInfo>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "os/BackgroundRelease.h"
#include "ui/common/AppTitle.h"
#include "ui/common/ProgramFont.h"
#include "ui/main/Clock.h"

class TestUiHelpers : public QObject {
    Q_OBJECT

private slots:
    void applicationTitle_data();
    void applicationTitle();
    void clockText();
    void msecsToNextSecond();
    void programFont();
    void releaseOffTheWindowsThread();
};

namespace {

// Notes the thread it is destroyed on.
struct TNotesItsEnd {
    std::vector<std::thread::id>& ends;
    std::atomic<int>& alive;
    ~TNotesItsEnd() {
        ends.push_back(std::this_thread::get_id());
        --alive;
    }
};

}  // namespace

void TestUiHelpers::applicationTitle_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("nominal: installed program")
        << QStringLiteral("/usr/bin/orvel") << QStringLiteral("orvel");
    QTest::newRow("nominal: capitals and extension")
        << QStringLiteral("C:/Prog/ORVEL.EXE") << QStringLiteral("Orvel");
    QTest::newRow("nominal: first character keeps its case")
        << QStringLiteral("/opt/oRVEL") << QStringLiteral("orvel");
    QTest::newRow("nominal: everything from the first full stop")
        << QStringLiteral("/a/Reg.Base.exe") << QStringLiteral("Reg");
    QTest::newRow("nominal: Cyrillic") << QStringLiteral("/a/ОРВЕЛ.exe") << QStringLiteral("Орвел");
    QTest::newRow("robustness: name starting with a full stop")
        << QStringLiteral("/a/.orvel") << QString();
}

void TestUiHelpers::applicationTitle() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitle(path), title);
}

void TestUiHelpers::clockText() {
    const QString text = ClockText(QTime(13, 5, 7));
    QVERIFY2(text.contains(QStringLiteral("05")) && text.contains(QStringLiteral("07")),
             qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("UTC")) && !text.trimmed().endsWith(u't'),
             qPrintable(text));
    QVERIFY(ClockText(QTime(13, 5, 7)) != ClockText(QTime(13, 5, 8)));
}

void TestUiHelpers::msecsToNextSecond() {
    QCOMPARE(MsecsToNextSecond(QTime(10, 0, 0, 0)), 1000);
    QCOMPARE(MsecsToNextSecond(QTime(10, 0, 0, 250)), 750);
    QCOMPARE(MsecsToNextSecond(QTime(23, 59, 59, 999)), 1);
}

void TestUiHelpers::programFont() {
    const QFontInfo info(ProgramFont());
    QCOMPARE(info.pixelSize(), 11);
    QVERIFY(!info.fixedPitch());
    QVERIFY(!info.family().isEmpty());
}

// Each object is gone on a thread other than the caller's, one after the other (so the
// unguarded vector is written by one thread at a time), and none is left once the release
// itself ends.
void TestUiHelpers::releaseOffTheWindowsThread() {
    std::vector<std::thread::id> ends;
    std::atomic<int> alive = 3;
    {
        TBackgroundRelease<TNotesItsEnd> release;
        for (int i = 0; i < 3; ++i) {
            release.Release(std::make_unique<TNotesItsEnd>(ends, alive));
        }
        release.Release(nullptr);
    }
    QCOMPARE(alive.load(), 0);
    QCOMPARE(ends.size(), std::size_t{3});
    for (const std::thread::id end : ends) {
        QVERIFY(end != std::this_thread::get_id());
    }
}

QTEST_MAIN(TestUiHelpers)
#include "tst_uihelpers.moc"
