// A long sort through the windows: the order is computed on a thread of its own while the
// progress box shows, and its "Отмена" leaves everything as it was. The work is held at its
// first large allocation until the box has been answered, so the box always comes.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "common/AllocationHold.h"
#include "registry/AutoArray.h"
#include "support/FakeDialogs.h"
#include "support/Find.h"
#include "support/ProgramWindows.h"
#include "tools/BazaGenerator.h"
#include "ui/common/ProgramFont.h"
#include "ui/table/CurtableModel.h"

namespace {

constexpr int kEntries = 20'000;
// Less than the sort's first allocation for the register (16 bytes an entry), more than
// anything the windows allocate meanwhile.
constexpr std::size_t kHeldBytes = 256 * 1024;

std::vector<std::string> AllValues(const Torvel& registry) {
    std::vector<std::string> values;
    for (std::int32_t i = 0; i < registry.Count(); ++i) {
        for (const std::string_view value : registry.Views(i)) {
            values.emplace_back(value);
        }
    }
    return values;
}

QByteArray JournalBytes() {
    QFile journal(u".baza.txt.journal"_qs);
    return journal.open(QIODevice::ReadOnly) ? journal.readAll() : QByteArray();
}

}  // namespace

class SortProgressTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseProgramFont(); }
    void init();
    void cleanup();

    void cancelLeavesEverythingAsItWas();
    void aLongSortEndsAsAQuickOneDoes();

private:
    // Clicks "Сортировать" by surname while the sort's work is held until the progress box
    // has shown; `cancel` clicks its "Отмена" first. True when the box came.
    bool SortBySurnameThroughTheBox(bool cancel);

    QString startDir_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ProgramWindows> windows_;
};

// A generated register, opened, with one entry deleted: the data unsaved, a record in the
// journal and a step in the history.
void SortProgressTest::init() {
    startDir_ = QDir::currentPath();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir::setCurrent(dir_->path()));
    std::string lines;
    bazagen::AppendLines(lines, 5, kEntries);
    QFile file(u"baza.txt"_qs);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(lines.data(), static_cast<qint64>(lines.size()));
    file.close();

    windows_ = std::make_unique<ProgramWindows>();
    windows_->Form1.ShowCentred();
    FakeDialogs& dialogs = windows_->dialogs;
    dialogs.QueueAnswer(TAnswer::Yes);
    Action(windows_->Form1, u"ActionOpen"_qs)->trigger();
    dialogs.QueueInput(u"1"_qs);
    dialogs.QueueAnswer(TAnswer::Yes);
    Action(windows_->Form1, u"ActionDelete"_qs)->trigger();
    QVERIFY(dialogs.AllAnswersUsed());
    QCOMPARE(windows_->document.Count(), kEntries - 1);
    QVERIFY(!windows_->document.Saved());
}

void SortProgressTest::cleanup() {
    windows_.reset();
    QVERIFY(QDir::setCurrent(startDir_));
    dir_.reset();
}

bool SortProgressTest::SortBySurnameThroughTheBox(bool cancel) {
    Action(windows_->Form1, u"ActionSort"_qs)->trigger();
    Find<QRadioButton>(windows_->Form5, u"RadioButton4"_qs)->click();
    TAllocationHold hold(kHeldBytes);
    bool answered = false;
    QTimer poll;
    poll.callOnTimeout([&] {
        auto* box = windows_->Form5.findChild<QProgressDialog*>();
        if (answered || box == nullptr || !box->isVisible() || !hold.Holding()) {
            return;
        }
        if (cancel) {
            QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
        }
        answered = true;
        hold.Release();
    });
    poll.start(5);
    QTest::mouseClick(Find<QPushButton>(windows_->Form5, u"Button1"_qs), Qt::LeftButton);
    return answered;
}

void SortProgressTest::cancelLeavesEverythingAsItWas() {
    TRegisterDocument& document = windows_->document;
    const std::vector<std::string> before = AllValues(*document.Register());
    const QByteArray journal = JournalBytes();
    QVERIFY(!journal.isEmpty());
    QAction* undo = Action(windows_->Form1, u"ActionUndo"_qs);
    const QString undoText = undo->text();

    QVERIFY(SortBySurnameThroughTheBox(true));

    QCOMPARE(AllValues(*document.Register()), before);
    QCOMPARE(JournalBytes(), journal);
    QVERIFY(!document.Saved());
    QVERIFY(Action(windows_->Form1, u"ActionSave"_qs)->isEnabled());
    QCOMPARE(undo->text(), undoText);
    QCOMPARE(document.NextUndo()->change, TChange::Delete(1));
    QVERIFY(document.NextRedo() == nullptr);
    QVERIFY(windows_->Form5.findChild<QProgressDialog*>() == nullptr);
    // Back in the Sort window, which keeps the choice, over the main window still inert.
    QVERIFY(windows_->Form5.isVisible());
    QVERIFY(Find<QRadioButton>(windows_->Form5, u"RadioButton4"_qs)->isChecked());
    QVERIFY(!windows_->Form1.isEnabled());
    windows_->Form5.close();
    QVERIFY(windows_->Form1.isEnabled());
}

void SortProgressTest::aLongSortEndsAsAQuickOneDoes() {
    TRegisterDocument& document = windows_->document;
    Torvel sequential = *document.Register();
    sequential.SortBy(TSortKey::Surname);
    const QByteArray journal = JournalBytes();

    QVERIFY(SortBySurnameThroughTheBox(false));

    QCOMPARE(AllValues(*document.Register()), AllValues(sequential));
    QVERIFY(JournalBytes().size() > journal.size());
    QCOMPARE(document.NextUndo()->change, TChange::Sort(TSortKey::Surname));
    QCOMPARE(Action(windows_->Form1, u"ActionUndo"_qs)->text(),
             u"&Отменить сортировку по фамилии"_qs);
    QVERIFY(!windows_->Form5.isVisible());
    QVERIFY(windows_->Form1.isEnabled());
    QCOMPARE(windows_->Form1.TableModel().rowCount(), kEntries);  // the titles and every entry
}

QTEST_MAIN(SortProgressTest)
#include "tst_sortprogress.moc"
