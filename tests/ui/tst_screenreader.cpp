// What a screen reader is told besides the names of the controls: a short confirmation after
// every command that completes, spoken without anything shown, and the current cell whenever
// the table gets the focus back. Recorded from the accessibility events the program sends.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>
#include <vector>

#include "support/FileBytes.h"
#include "support/Find.h"
#include "support/ProgramWindows.h"
#include "support/ToolTesting.h"
#include "ui/common/ProgramFont.h"
#include "ui/speech/Announcer.h"
#include "ui/speech/Confirmations.h"
#include "ui/speech/CurrentCellReader.h"
#include "ui/table/CurtableModel.h"

namespace {

// What the screen reader was handed: each confirmation, or the current cell as "row,column",
// with the window that was active at that moment.
struct Heard {
    // Confirmations and cell positions share this field; a comma marks a position, and Spoken()
    // sorts the two by it.
    QString what;
    // Object name of the active window, empty when no window was active; the tests expect "Form1"
    // here.
    QString activeWindow;
};

// Global because Hear() is a plain function. It outlives the windows of one test, so init()
// empties it, and tests empty it again after steps whose speech is not under test.
std::vector<Heard> heard;

// Runs as the signal arrives, so the window recorded is the one active at the moment of speaking
// and not the one active when the test looks.
void Hear(const QString& what) {
    QWidget* active = QApplication::activeWindow();
    heard.push_back({what, active ? active->objectName() : QString()});
}

// The confirmations spoken so far, in order.
QStringList Spoken() {
    QStringList spoken;
    for (const Heard& h : heard) {
        // A position such as "2,3" has a comma and is left out. The confirmations expected in this
        // file have none; one worded with a comma would be dropped here and its test would wait in
        // vain.
        if (!h.what.contains(u',')) {
            spoken << h.what;
        }
    }
    return spoken;
}

// One value for each way of giving a command, so deleting through the action and by the Delete key
// are separate cases with the same confirmation.
enum class Command {
    Open,
    Save,
    Show,
    ShowAll,
    Delete,
    Add,
    Edit,
    Search,
    Sort,
    DeleteKey,
    EnterKey,
    OriginalView,
    KeysOnTheTitleRow
};

}  // namespace

// Lets a Command travel in the QVariant that QFETCH reads from the data table. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Command)

class ScreenReaderTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandsConfirmWhatTheyDid_data();
    void commandsConfirmWhatTheyDid();
    void confirmationIsAnUnseenNotification();
    void aSearchFindingNothingSaysSoInItsBoxAlone();
    void entriesAreCountedInWords_data();
    void entriesAreCountedInWords();
    void tableTellsItsCurrentCellWhenItGetsTheFocus_data();
    void tableTellsItsCurrentCellWhenItGetsTheFocus();

private:
    void Open();
    void Run(Command command);
    // The table shows every entry, for the keys that work on its current one; what that
    // says is not counted.
    void ShowAllQuietly();
    // Triggers the action and returns the tool window once it is active, or null if it did not
    // become active in time. QVERIFY needs a function returning void, so the caller has to check
    // the pointer.
    QWidget* OpenTool(const QString& action, const QString& window);

    // Working directory before the test, put back by cleanup(), since the current directory
    // belongs to the whole process.
    QString startDir_;
    std::unique_ptr<QTemporaryDir> dir_;
    // Built anew for each data row as well as each test, because Qt Test runs init() and cleanup()
    // around every row.
    std::unique_ptr<ProgramWindows> windows_;
};

void ScreenReaderTest::initTestCase() {
    UseProgramFont();
}

void ScreenReaderTest::init() {
    startDir_ = QDir::currentPath();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The relative name below, and whatever the program opens by a relative name, now resolves
    // inside the temporary directory.
    QVERIFY(QDir::setCurrent(dir_->path()));
    QFile base(u"baza.txt"_qs);
    QVERIFY(base.open(QIODevice::WriteOnly));
    base.write(Fixture("flow_baza.txt"));  // three entries
    base.close();
    windows_ = std::make_unique<ProgramWindows>();
    windows_->Form1.ShowCentred();
    // Focus moves and QApplication::activeWindow() depend on a really active window, so nothing is
    // tried before the main one is.
    QVERIFY(QTest::qWaitForWindowActive(&windows_->Form1));
    auto* announcer = windows_->Form1.findChild<TAnnouncer*>(u"Announcer"_qs);
    QVERIFY(announcer);
    connect(announcer, &TAnnouncer::Spoken, this, &Hear);
    auto* cells = Curtable(windows_->Form1)->findChild<TCurrentCellReader*>();
    QVERIFY(cells);
    // Joins row and column with the comma that Spoken() recognises, e.g. row 2 and column 3 become
    // "2,3".
    connect(cells, &TCurrentCellReader::Reported, this,
            [](int row, int column) { Hear(u"%1,%2"_qs.arg(row).arg(column)); });
    // Comes last, so that anything heard while the window was starting, or left from the test
    // before, does not count.
    heard.clear();
}

void ScreenReaderTest::cleanup() {
    // Read before the windows go, because the fake dialogs belong to windows_.
    QCOMPARE(windows_->dialogs.Unexpected(), 0);
    // The order matters: the windows go while their directory still exists, and the process leaves
    // that directory before it is removed, as some systems refuse to delete a current directory.
    windows_.reset();
    QVERIFY(QDir::setCurrent(startDir_));
    dir_.reset();
}

void ScreenReaderTest::Open() {
    // Queued before trigger(), because the question comes up while the command runs. The check
    // after it proves that the question was really asked.
    windows_->dialogs.QueueAnswer(TAnswer::Yes);
    Action(windows_->Form1, u"ActionOpen"_qs)->trigger();
    QVERIFY(windows_->dialogs.AllAnswersUsed());
}

QWidget* ScreenReaderTest::OpenTool(const QString& action, const QString& window) {
    Action(windows_->Form1, action)->trigger();
    QWidget* tool = windows_->Window(window);
    // The focus moves only within the active window.
    return QTest::qWaitFor([tool] { return QApplication::activeWindow() == tool; }) ? tool
                                                                                    : nullptr;
}

void ScreenReaderTest::ShowAllQuietly() {
    Action(windows_->Form1, u"ActionShowAll"_qs)->trigger();
    // The confirmation comes after trigger() has returned, so it is waited for before the list is
    // emptied; otherwise it would be counted as the key's. The count of 1 requires that nothing
    // spoken is in the list on entry.
    QTRY_COMPARE(Spoken().size(), 1);
    heard.clear();
    Curtable(windows_->Form1)->setFocus();
}

// Carries one command through to its last click or key and does not wait for the confirmation,
// which is left to the caller. It expects the three entries loaded by Open().
void ScreenReaderTest::Run(Command command) {
    TMainWindow& main = windows_->Form1;
    FakeDialogs& dialogs = windows_->dialogs;
    QWidget* tool = nullptr;
    switch (command) {
        case Command::Open:
            break;  // already done
        case Command::Save:
            // The file has only just been loaded, so the document is marked as changed by hand
            // before it is saved.
            windows_->document.MarkUnsaved();
            Action(main, u"ActionSave"_qs)->trigger();
            break;
        case Command::Show:
            dialogs.QueueInput(u"2"_qs);
            Action(main, u"ActionShow"_qs)->trigger();
            break;
        case Command::ShowAll:
            Action(main, u"ActionShowAll"_qs)->trigger();
            break;
        case Command::Delete:
            // The action asks twice, first for the number of the entry and then whether to delete
            // it, so both replies are ready beforehand.
            dialogs.QueueInput(u"3"_qs);
            dialogs.QueueAnswer(TAnswer::Yes);
            Action(main, u"ActionDelete"_qs)->trigger();
            break;
        case Command::Add:
            tool = OpenTool(u"ActionAdd"_qs, u"Form2"_qs);
            QVERIFY(tool);
            // Eight values, one for each field of an entry. With three entries loaded the new one
            // becomes number 4, as the expected confirmation says.
            FillFields(*tool, {u"ЗИЛ"_qs, u"Синий"_qs, u"А1"_qs, u"77"_qs, u"2001"_qs, u"Котов"_qs,
                               u"Иван"_qs, u"Ул. Мира 2"_qs});
            Find<QPushButton>(*tool, u"Button1"_qs)->click();
            break;
        case Command::Edit:
            tool = OpenTool(u"ActionEdit"_qs, u"Form3"_qs);
            QVERIFY(tool);
            // The entry is chosen by its number in Edit9, and its values are in the fields after
            // the focus has moved on. Waiting for "FORD" makes sure they are there before "FIAT"
            // replaces it; filled in later, they could overwrite the new text.
            Type(Find<QLineEdit>(*tool, u"Edit9"_qs), u"2"_qs);
            Find<QLineEdit>(*tool, u"Edit1"_qs)->setFocus(Qt::TabFocusReason);
            QTRY_COMPARE(Find<QLineEdit>(*tool, u"Edit1"_qs)->text(), u"FORD"_qs);
            Find<QLineEdit>(*tool, u"Edit1"_qs)->setText(u"FIAT"_qs);
            Find<QPushButton>(*tool, u"Button1"_qs)->click();
            break;
        case Command::Search:
            tool = OpenTool(u"ActionSearch"_qs, u"Form4"_qs);
            QVERIFY(tool);
            Find<QLineEdit>(*tool, u"Edit6"_qs)->setText(u"сидоров"_qs);
            // The text alone is no criterion; the box beside it makes it one.
            Find<QCheckBox>(*tool, u"CheckBox6"_qs)->setChecked(true);
            Find<QPushButton>(*tool, u"Button1"_qs)->click();
            break;
        case Command::Sort:
            tool = OpenTool(u"ActionSort"_qs, u"Form5"_qs);
            QVERIFY(tool);
            Find<QRadioButton>(*tool, u"RadioButton4"_qs)->setChecked(true);
            Find<QPushButton>(*tool, u"Button1"_qs)->click();
            break;
        case Command::DeleteKey:
            ShowAllQuietly();
            dialogs.QueueAnswer(TAnswer::Yes);
            // Row 0 of the table is the title row, so with all entries shown row 3 is entry 3. The
            // key takes the number from the current row, and only the yes is queued.
            Curtable(main)->setCurrentIndex(main.TableModel().index(3, 1));
            QTest::keyClick(Curtable(main), Qt::Key_Delete);
            break;
        case Command::EnterKey:
            ShowAllQuietly();
            Curtable(main)->setCurrentIndex(main.TableModel().index(2, 1));
            QTest::keyClick(Curtable(main), Qt::Key_Return);
            // A key opened this window, so OpenTool() does not fit, but the same wait for
            // activation is needed. Edit1 must already hold "FORD", since Enter opens the window
            // on the current entry without a number typed.
            tool = windows_->Window(u"Form3"_qs);
            QVERIFY(QTest::qWaitFor([tool] { return QApplication::activeWindow() == tool; }));
            QCOMPARE(Find<QLineEdit>(*tool, u"Edit1"_qs)->text(), u"FORD"_qs);
            Find<QLineEdit>(*tool, u"Edit1"_qs)->setText(u"FIAT"_qs);
            Find<QPushButton>(*tool, u"Button1"_qs)->click();
            break;
        case Command::OriginalView:
            Action(main, u"ActionOriginalView"_qs)->trigger();
            break;
        case Command::KeysOnTheTitleRow:
            ShowAllQuietly();
            Curtable(main)->setCurrentIndex(main.TableModel().index(0, 1));
            // Two keys are pressed on the title row, yet the caller expects the hint exactly once.
            QTest::keyClick(Curtable(main), Qt::Key_Return);
            QTest::keyClick(Curtable(main), Qt::Key_Delete);  // asks nothing, deletes nothing
            QCOMPARE(windows_->document.Count(), 3);
            break;
    }
    // Null for commands that use no tool window. For the others the last click must have closed
    // it; the window is hidden and not destroyed, so the pointer may still be asked.
    if (tool) {
        QVERIFY(!tool->isVisible());
    }
}

// Each command that completes is confirmed once, after the main window is active again (the
// screen reader has told where the focus is by then), and the status bar shows exactly what
// it showed without the confirmation.
void ScreenReaderTest::commandsConfirmWhatTheyDid_data() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("confirmation");
    QTest::newRow("Open") << Command::Open << u"Загружено: 3 записи"_qs;
    QTest::newRow("Save") << Command::Save << u"Сохранено: 3 записи"_qs;
    QTest::newRow("Show") << Command::Show << u"Показана запись 2"_qs;
    QTest::newRow("Show all") << Command::ShowAll << u"Показаны все записи: 3"_qs;
    QTest::newRow("Delete") << Command::Delete << u"Запись 3 удалена"_qs;
    QTest::newRow("Add") << Command::Add << u"Запись 4 добавлена"_qs;
    QTest::newRow("Edit") << Command::Edit << u"Запись 2 изменена"_qs;
    QTest::newRow("Search") << Command::Search << u"Найдено: 1 запись"_qs;
    QTest::newRow("Sort") << Command::Sort << u"Отсортировано по фамилии владельца"_qs;
    QTest::newRow("Delete key") << Command::DeleteKey << u"Запись 3 удалена"_qs;
    QTest::newRow("Enter on an entry, then Edit") << Command::EnterKey << u"Запись 2 изменена"_qs;
    QTest::newRow("original view") << Command::OriginalView << u"Исходный вид окна и столбцов"_qs;
    QTest::newRow("Enter and Delete on the title row")
        << Command::KeysOnTheTitleRow << u"Нет текущей записи: выберите строку записи в таблице"_qs;
}

void ScreenReaderTest::commandsConfirmWhatTheyDid() {
    QFETCH(Command, command);
    QFETCH(QString, confirmation);
    Open();
    // For the Open row the confirmation of Open() is the one under test, so it must not be thrown
    // away.
    if (command != Command::Open) {
        QTRY_COMPARE(Spoken().size(), 1);  // the Open's own
        heard.clear();
    }
    Run(command);
    // Taken before the wait for the confirmation, so that a text put into the status bar along
    // with it would show as a difference afterwards.
    const QStringList panels{windows_->Form1.PanelText(0), windows_->Form1.PanelText(1),
                             windows_->Form1.PanelText(2)};

    QTRY_COMPARE(Spoken(), QStringList{confirmation});
    // Goes through cell positions too, not just confirmations: nothing may be said while a tool
    // window is still active.
    for (const Heard& h : heard) {
        QCOMPARE(h.activeWindow, u"Form1"_qs);
    }
    QCOMPARE((QStringList{windows_->Form1.PanelText(0), windows_->Form1.PanelText(1),
                          windows_->Form1.PanelText(2)}),
             panels);
    QCOMPARE(windows_->Form1.PanelText(2), QString());
    // The wait above ends at the first match, so a repetition could only show up after some more
    // time.
    QTest::qWait(400);
    QCOMPARE(Spoken().size(), 1);  // said once
    windows_->dialogs.Clear();
}

// A screen reader reads a notification only while it is showing; yet nothing may be drawn.
void ScreenReaderTest::confirmationIsAnUnseenNotification() {
    Open();
    // The notification's state and name are read after it has been spoken, as the text checked
    // below is that of the last message.
    QTRY_COMPARE(Spoken().size(), 1);
    auto* announcer = windows_->Form1.findChild<QWidget*>(u"Announcer"_qs);
    // The widget counts as hidden for drawing, while its accessible interface must not report
    // itself invisible.
    QVERIFY(!announcer->isVisible());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(announcer);
    QCOMPARE(face->role(), QAccessible::Notification);
    QVERIFY(!face->state().invisible);
    QCOMPARE(face->text(QAccessible::Name), u"Загружено: 3 записи"_qs);
    windows_->dialogs.Clear();
}

void ScreenReaderTest::aSearchFindingNothingSaysSoInItsBoxAlone() {
    Open();
    QTRY_COMPARE(Spoken().size(), 1);
    heard.clear();
    QWidget* tool = OpenTool(u"ActionSearch"_qs, u"Form4"_qs);
    QVERIFY(tool);
    Find<QLineEdit>(*tool, u"Edit6"_qs)->setText(u"Никто"_qs);
    Find<QCheckBox>(*tool, u"CheckBox6"_qs)->setChecked(true);
    Find<QPushButton>(*tool, u"Button1"_qs)->click();
    QCOMPARE(windows_->dialogs.Texts().last(), u"Ничего не найдено!"_qs);
    // Silence cannot be waited for with a condition, so the test lets time pass and then checks
    // that the list is still empty.
    QTest::qWait(600);
    QCOMPARE(Spoken(), QStringList());
    windows_->dialogs.Clear();
}

// Russian takes the form from the last digits: 1 gives "запись", 2 to 4 give "записи", the rest
// "записей", and 11 to 14 always "записей". So 21 ends like 1, 111 goes by its 11, and 1000001
// goes by its 01.
void ScreenReaderTest::entriesAreCountedInWords_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("said");
    QTest::newRow("0") << 0 << u"Сохранено: 0 записей"_qs;
    QTest::newRow("1") << 1 << u"Сохранено: 1 запись"_qs;
    QTest::newRow("2") << 2 << u"Сохранено: 2 записи"_qs;
    QTest::newRow("4") << 4 << u"Сохранено: 4 записи"_qs;
    QTest::newRow("5") << 5 << u"Сохранено: 5 записей"_qs;
    QTest::newRow("11 to 14 take the plural") << 12 << u"Сохранено: 12 записей"_qs;
    QTest::newRow("21") << 21 << u"Сохранено: 21 запись"_qs;
    QTest::newRow("111") << 111 << u"Сохранено: 111 записей"_qs;
    QTest::newRow("1000001") << 1000001 << u"Сохранено: 1000001 запись"_qs;
}

void ScreenReaderTest::entriesAreCountedInWords() {
    QFETCH(int, count);
    QFETCH(QString, said);
    QCOMPARE(Confirmations::Saved(count), said);
}

// The toolkit tells of a cell only when the current cell moves; a table that gets the focus
// back must say where in it the user is, after saying that it is the table.
void ScreenReaderTest::tableTellsItsCurrentCellWhenItGetsTheFocus_data() {
    // Names the way back to the table; for the last row it is also the object name of the button
    // clicked.
    QTest::addColumn<QString>("how");
    QTest::newRow("Tab from the toolbar") << u"Tab"_qs;
    QTest::newRow("a tool window closed by Escape") << u"Escape"_qs;
    QTest::newRow("a tool window closed by its button") << u"Button2"_qs;
}

void ScreenReaderTest::tableTellsItsCurrentCellWhenItGetsTheFocus() {
    QFETCH(QString, how);
    TMainWindow& main = windows_->Form1;
    Open();
    windows_->dialogs.Clear();
    Action(main, u"ActionShowAll"_qs)->trigger();
    QTableView* table = Curtable(main);
    table->setCurrentIndex(main.TableModel().index(2, 3));
    if (how == u"Tab"_qs) {
        // The last toolbar button is the one from which a single Tab reaches the table.
        BitBtns(main).back()->setFocus(Qt::TabFocusReason);
        heard.clear();
        QTest::keyClick(BitBtns(main).back(), Qt::Key_Tab);
    } else {
        // The table holds the focus before the tool window opens, so closing that window has to
        // give it back. The list is emptied only after the opening, which drops the report caused
        // by this line.
        table->setFocus(Qt::TabFocusReason);
        QWidget* tool = OpenTool(u"ActionSearch"_qs, u"Form4"_qs);
        QVERIFY(tool);
        heard.clear();
        if (how == u"Escape"_qs) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            Find<QPushButton>(*tool, u"Button2"_qs)->click();
        }
    }
    QTRY_VERIFY(table->hasFocus());
    // Counts everything heard, confirmations included, so the cell must be told once and nothing
    // else with it.
    QTRY_COMPARE(heard.size(), 1u);
    QCOMPARE(heard.front().what, u"2,3"_qs);
    QCOMPARE(heard.front().activeWindow, u"Form1"_qs);
    // Said as the focused child of the table, where a screen reader looks for it.
    QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(table)->focusChild();
    QVERIFY(cell && cell->tableCellInterface());
    QCOMPARE(cell->tableCellInterface()->rowIndex(), 2);
    QCOMPARE(cell->tableCellInterface()->columnIndex(), 3);
}

QTEST_MAIN(ScreenReaderTest)
#include "tst_screenreader.moc"
