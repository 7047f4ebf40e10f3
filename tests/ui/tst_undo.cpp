// Undo and Redo in the main window: their menu items, texts and enabled states, their keys,
// and what the table shows after them.
#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <set>

#include "registry/AutoArray.h"
#include "support/Documents.h"
#include "support/FakeDialogs.h"
#include "support/Find.h"
#include "support/ProgramWindows.h"
#include "support/RegisterText.h"
#include "support/ToolTesting.h"
#include "ui/common/ProgramFont.h"
#include "ui/table/CurtableModel.h"

namespace {

// Eight fields separated by blanks, in the order model, colour, number, region, year, surname,
// first name, address. The surnames are out of alphabetical order, so sorting by them really moves
// entries: Абрамов, Иванов, Петров.
const QStringList kThreeLines{u"ваз белый а1 77 2008 иванов иван ул.мира"_qs,
                              u"газ синий б2 50 2007 петров пётр ул.ленина"_qs,
                              u"уаз хаки в3 40 2009 абрамов олег пр.мира"_qs};

}  // namespace

class UndoTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseProgramFont(); }
    void init();
    void cleanup();

    void itemsSitInTheRecordsMenuWithKeysOfTheirOwn();
    void disabledUntilThereIsSomethingToTakeBack();
    void textsSayWhatWouldBeTakenBackOrMadeAgain_data();
    void textsSayWhatWouldBeTakenBackOrMadeAgain();
    void undoShowsTheWholeRegisterWithTheEntryCurrentAndMarksUnsaved();
    void keysRunTheCommandsOnlyWhileTheWindowIsEnabled();
    void openStartsAnEmptyHistorySaveKeepsIt();
    void redoOfADeleteInTheMiddleMakesTheNextEntryCurrent();

private:
    // Looked up by name on each call and not kept, because every test gets new windows and a
    // stored pointer would outlive its action.
    QAction* Undo() const { return Action(windows_->Form1, u"ActionUndo"_qs); }
    QAction* Redo() const { return Action(windows_->Form1, u"ActionRedo"_qs); }
    void Open();
    void DeleteEntry(const QString& number);
    void AddEntry();
    void SortBy(int option);
    // Row 0 is not an entry: entry n stands in row n, and three entries give four rows. The result
    // is -1 when the table has no current cell.
    int CurrentRow() const { return Curtable(windows_->Form1)->currentIndex().row(); }

    QString startDir_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ProgramWindows> windows_;
};

// The temporary directory becomes the current one before the windows are made, and the program
// finds baza.txt there: no test passes it a path.
void UndoTest::init() {
    startDir_ = QDir::currentPath();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir::setCurrent(dir_->path()));
    QFile file(u"baza.txt"_qs);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (const QString& line : kThreeLines) {
        // W gives the bytes of the code page the register is stored in. The file is open without
        // the Text flag, so the line ends reach the disk exactly as written here.
        file.write(QByteArray::fromStdString(W(line) + "\r\n"));
    }
    file.close();
    windows_ = std::make_unique<ProgramWindows>();
}

// The order matters: the windows go while their directory still exists, and the program leaves the
// directory before it is removed, since Windows does not delete a directory that is current.
void UndoTest::cleanup() {
    windows_.reset();
    QVERIFY(QDir::setCurrent(startDir_));
    dir_.reset();
}

void UndoTest::Open() {
    FakeDialogs& dialogs = windows_->dialogs;
    // With a register already loaded, the command asks one question more, so two answers are
    // queued instead of one.
    if (windows_->document.Loaded()) {
        dialogs.QueueAnswer(TAnswer::Yes);
    }
    dialogs.QueueAnswer(TAnswer::Yes);
    Action(windows_->Form1, u"ActionOpen"_qs)->trigger();
    // Answers are queued before the command, which uses them up while it runs. One left over means
    // that fewer questions were asked than expected.
    QVERIFY(dialogs.AllAnswersUsed());
}

// The number is the entry number as the user types it, counted from 1; the Yes answers the
// question that follows.
void UndoTest::DeleteEntry(const QString& number) {
    windows_->dialogs.QueueInput(number);
    windows_->dialogs.QueueAnswer(TAnswer::Yes);
    Action(windows_->Form1, u"ActionDelete"_qs)->trigger();
    QVERIFY(windows_->dialogs.AllAnswersUsed());
}

void UndoTest::AddEntry() {
    Action(windows_->Form1, u"ActionAdd"_qs)->trigger();
    FillFields(windows_->Form2, {u"зил"_qs, u"зелёный"_qs, u"м2"_qs, u"78"_qs, u"2011"_qs,
                                 u"яковлев"_qs, u"олег"_qs, u"ул. садовая"_qs});
    QTest::mouseClick(Find<QPushButton>(windows_->Form2, u"Button1"_qs), Qt::LeftButton);
    // The main window is disabled while the Add window is open, so being enabled again shows that
    // the entry was accepted and the window closed.
    QVERIFY(windows_->Form1.isEnabled());
}

// The option is the number of the radio button: 1 model, 2 number, 3 year, 4 surname.
void UndoTest::SortBy(int option) {
    Action(windows_->Form1, u"ActionSort"_qs)->trigger();
    Find<QRadioButton>(windows_->Form5, u"RadioButton%1"_qs.arg(option))->click();
    QTest::mouseClick(Find<QPushButton>(windows_->Form5, u"Button1"_qs), Qt::LeftButton);
    QVERIFY(windows_->Form1.isEnabled());
}

void UndoTest::itemsSitInTheRecordsMenuWithKeysOfTheirOwn() {
    const QList<QAction*> items = Menu(windows_->Form1, u"N2"_qs)->actions();
    QVERIFY(items.contains(Undo()));
    QVERIFY(items.contains(Redo()));
    QVERIFY(items.indexOf(Undo()) > items.indexOf(Action(windows_->Form1, u"ActionShowAll"_qs)));
    QCOMPARE(items.indexOf(Redo()), items.indexOf(Undo()) + 1);
    // The toolbar keeps its nine commands.
    QCOMPARE(ActionList1(windows_->Form1)->actions().size(), 9);
    QVERIFY(!ActionList1(windows_->Form1)->actions().contains(Undo()));
    QCOMPARE(BitBtns(windows_->Form1).size(), std::size_t{9});

    // The lists are compared whole, so the order counts too: Qt shows the first key of an action
    // in its menu, here Ctrl+Y for Redo.
    QCOMPARE(Undo()->shortcuts(), QList<QKeySequence>{QKeySequence(u"Ctrl+Z"_qs)});
    QCOMPARE(Redo()->shortcuts(),
             (QList<QKeySequence>{QKeySequence(u"Ctrl+Y"_qs), QKeySequence(u"Ctrl+Shift+Z"_qs)}));
    // Qt runs neither of two actions in one window that share a key, so a key added to another
    // action could silently switch off Undo or Redo. The insertion fails at the first key met
    // twice, and the message names it.
    std::set<QString> keys;
    for (const QAction* action : windows_->Form1.findChildren<QAction*>()) {
        for (const QKeySequence& key : action->shortcuts()) {
            QVERIFY2(keys.insert(key.toString()).second, qPrintable(key.toString()));
        }
    }
}

void UndoTest::disabledUntilThereIsSomethingToTakeBack() {
    QVERIFY(!Undo()->isEnabled());
    QVERIFY(!Redo()->isEnabled());
    // The ampersand marks the access key of a menu item and is taken out, so the comparison does
    // not depend on which letter carries it.
    QCOMPARE(Undo()->text().remove(u'&'), u"Отменить"_qs);
    QCOMPARE(Redo()->text().remove(u'&'), u"Повторить"_qs);
    Open();
    QVERIFY(!Undo()->isEnabled());
    QVERIFY(!Redo()->isEnabled());

    DeleteEntry(u"2"_qs);
    QVERIFY(Undo()->isEnabled());
    QVERIFY(!Redo()->isEnabled());
    Undo()->trigger();
    QVERIFY(!Undo()->isEnabled());
    QVERIFY(Redo()->isEnabled());
    Redo()->trigger();
    QVERIFY(Undo()->isEnabled());
    QVERIFY(!Redo()->isEnabled());
    // Three entries, one deleted, brought back and deleted again.
    QCOMPARE(windows_->document.Count(), 2);

    // A Delete answered No changes no entry: nothing more to take back.
    Undo()->trigger();
    windows_->dialogs.QueueInput(u"1"_qs);
    windows_->dialogs.QueueAnswer(TAnswer::No);
    Action(windows_->Form1, u"ActionDelete"_qs)->trigger();
    QVERIFY(!Undo()->isEnabled());
    // The refused Delete also leaves the undone one available to Redo; a change that was really
    // made would have taken its place.
    QVERIFY(Redo()->isEnabled());
}

// The command is a verb with an optional number, and the second column is what the menu text gains
// after its verb, leading blank included. The new entry is number 4 because the register starts
// with three.
void UndoTest::textsSayWhatWouldBeTakenBackOrMadeAgain_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("what");
    QTest::newRow("delete") << u"delete 2"_qs << u" удаление записи 2"_qs;
    QTest::newRow("add") << u"add"_qs << u" добавление записи 4"_qs;
    QTest::newRow("edit") << u"edit 3"_qs << u" изменение записи 3"_qs;
    QTest::newRow("sort by model") << u"sort 1"_qs << u" сортировку по марке"_qs;
    QTest::newRow("sort by number") << u"sort 2"_qs << u" сортировку по номеру"_qs;
    QTest::newRow("sort by year") << u"sort 3"_qs << u" сортировку по году тех.осмотра"_qs;
    QTest::newRow("sort by surname") << u"sort 4"_qs << u" сортировку по фамилии"_qs;
}

void UndoTest::textsSayWhatWouldBeTakenBackOrMadeAgain() {
    QFETCH(QString, command);
    QFETCH(QString, what);
    Open();
    // The number means something different to each verb: Delete takes it as typed, Edit needs an
    // index from 0, so "edit 3" changes index 2, and for a sort it is the option. "add" has no
    // second word, so words[1] is not read for it.
    const QStringList words = command.split(u' ');
    if (words[0] == u"delete"_qs) {
        DeleteEntry(words[1]);
    } else if (words[0] == u"add"_qs) {
        AddEntry();
    } else if (words[0] == u"edit"_qs) {
        // As the Edit window hands it over.
        windows_->document.Apply(
            TChange::Edit(words[1].toInt() - 1, {"X", "", "", "", "", "", "", ""}));
    } else {
        SortBy(words[1].toInt());
    }
    QCOMPARE(Undo()->text().remove(u'&'), u"Отменить"_qs + what);
    QCOMPARE(Redo()->text().remove(u'&'), u"Повторить"_qs);
    // The description moves from one item to the other and back: after Undo it stands at Redo and
    // Undo is bare, because this was the only change since opening.
    Undo()->trigger();
    QCOMPARE(Undo()->text().remove(u'&'), u"Отменить"_qs);
    QCOMPARE(Redo()->text().remove(u'&'), u"Повторить"_qs + what);
    Redo()->trigger();
    QCOMPARE(Undo()->text().remove(u'&'), u"Отменить"_qs + what);
}

void UndoTest::undoShowsTheWholeRegisterWithTheEntryCurrentAndMarksUnsaved() {
    Open();
    const TCurtableModel& model = windows_->Form1.TableModel();
    DeleteEntry(u"2"_qs);
    SortBy(4);
    // Saving here gives a clean starting point, so that the Undo below has to mark the register as
    // unsaved by itself. The history survives the saving.
    SaveDocument(windows_->document);
    QVERIFY(!Action(windows_->Form1, u"ActionSave"_qs)->isEnabled());

    Undo()->trigger();  // the sort: the first row current
    QVERIFY(Action(windows_->Form1, u"ActionSave"_qs)->isEnabled());
    QVERIFY(!windows_->document.Saved());
    // Two entries and the row above them.
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(CurrentRow(), 1);

    // The steps go back in reverse order: first the sort is undone, which restores Иванов,
    // Абрамов, and then Петров returns between them as entry 2.
    Undo()->trigger();  // the delete: entry 2 back, current
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(CurrentRow(), 2);
    // Column 6 is the surname, the sixth field of a line, because one column stands before the
    // fields.
    QCOMPARE(model.data(model.index(2, 6)).toString(), u"Петров"_qs);
    QCOMPARE(windows_->Form1.PanelText(1), u"Записей: 3"_qs);

    Redo()->trigger();  // deleted again: the entry that took its place current
    QCOMPARE(model.rowCount(), 3);
    // Row 2 is current before and after the Redo, so the row alone would not show which entry it
    // is; the surname below does.
    QCOMPARE(CurrentRow(), 2);
    QCOMPARE(model.data(model.index(2, 6)).toString(), u"Абрамов"_qs);
    QCOMPARE(windows_->Form1.PanelText(1), u"Записей: 2"_qs);
}

void UndoTest::keysRunTheCommandsOnlyWhileTheWindowIsEnabled() {
    // Qt delivers shortcuts to the active window, so unlike the tests that trigger actions
    // directly this one has to show the window and wait for it.
    windows_->Form1.ShowCentred();
    QVERIFY(QTest::qWaitForWindowActive(&windows_->Form1));
    Open();
    DeleteEntry(u"1"_qs);
    QTest::keySequence(&windows_->Form1, QKeySequence(u"Ctrl+Z"_qs));
    QCOMPARE(windows_->document.Count(), 3);
    QTest::keySequence(&windows_->Form1, QKeySequence(u"Ctrl+Y"_qs));
    QCOMPARE(windows_->document.Count(), 2);
    // Brings the entry back once more, so that the second key of Redo has something to do: the
    // count goes 3, 2, 3, 2.
    QTest::keySequence(&windows_->Form1, QKeySequence(u"Ctrl+Z"_qs));
    QTest::keySequence(&windows_->Form1, QKeySequence(u"Ctrl+Shift+Z"_qs));
    QCOMPARE(windows_->document.Count(), 2);

    // While a tool window is open, the main window does not react.
    Action(windows_->Form1, u"ActionSort"_qs)->trigger();
    QVERIFY(!windows_->Form1.isEnabled());
    Undo()->trigger();
    QCOMPARE(windows_->document.Count(), 2);
    // Button2 closes the Sort window without sorting, so the delete is still the latest change and
    // the Undo below takes the count from 2 to 3.
    QTest::mouseClick(Find<QPushButton>(windows_->Form5, u"Button2"_qs), Qt::LeftButton);
    QVERIFY(windows_->Form1.isEnabled());
    Undo()->trigger();
    QCOMPARE(windows_->document.Count(), 3);
}

void UndoTest::openStartsAnEmptyHistorySaveKeepsIt() {
    Open();
    DeleteEntry(u"1"_qs);
    AddEntry();
    SaveDocument(windows_->document);
    QVERIFY(Undo()->isEnabled());
    // Takes back the entry added before saving. The delete made before it is next in line, which
    // shows that saving cut off neither end of the history.
    Undo()->trigger();
    QCOMPARE(Undo()->text().remove(u'&'), u"Отменить удаление записи 1"_qs);
    QVERIFY(Redo()->isEnabled());

    // The register is loaded by now, so this goes through the extra question in Open. Both
    // directions of the history have to be empty afterwards.
    Open();
    QVERIFY(!Undo()->isEnabled());
    QVERIFY(!Redo()->isEnabled());
    QCOMPARE(Undo()->text().remove(u'&'), u"Отменить"_qs);
}

// Five entries, each of its own surname, so that an entry one off either way shows: after the
// Redo of deleting entry 3, the entry that took its place, once 4, is current, and no other.
void UndoTest::redoOfADeleteInTheMiddleMakesTheNextEntryCurrent() {
    const QStringList surnames{u"Антонов"_qs, u"Борисов"_qs, u"Васильев"_qs, u"Григорьев"_qs,
                               u"Денисов"_qs};
    // Opening for writing truncates the three lines written by init. This is early enough although
    // the windows exist, since the file is read when the command runs.
    QFile file(u"baza.txt"_qs);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < surnames.size(); ++i) {
        const QString line =
            u"ваз белый а%1 77 2008 %2 иван ул.мира"_qs.arg(i + 1).arg(surnames[i]);
        file.write(QByteArray::fromStdString(W(line) + "\r\n"));
    }
    file.close();
    Open();
    const TCurtableModel& model = windows_->Form1.TableModel();
    const auto currentSurname = [this, &model] {
        return model.data(model.index(CurrentRow(), TCurtableModel::Surname)).toString();
    };
    // Григорьев moves up from 4 to 3 and is current. Undo puts Васильев back at 3, and Redo has to
    // arrive at Григорьев again, not at Борисов before him or Денисов after him.
    DeleteEntry(u"3"_qs);
    QCOMPARE(currentSurname(), u"Григорьев"_qs);
    Undo()->trigger();
    QCOMPARE(currentSurname(), u"Васильев"_qs);
    Redo()->trigger();
    // Four entries and the row above them.
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(CurrentRow(), 3);
    QCOMPARE(currentSurname(), u"Григорьев"_qs);
    // The entries are numbered anew: Григорьев was 4 and is now 3.
    QCOMPARE(model.data(model.index(CurrentRow(), TCurtableModel::Number)).toString(), u"3"_qs);
}

QTEST_MAIN(UndoTest)
#include "tst_undo.moc"
