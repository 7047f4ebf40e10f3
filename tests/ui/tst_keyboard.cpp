// Every window used without a mouse: Tab and Shift+Tab reach the controls in their order,
// Alt leads into the menus, the Sort options can be chosen, Enter presses the focused
// button, the focus can be seen and comes back where it was when a tool window closes.
#include <QAccessible>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <map>
#include <memory>

#include "support/Documents.h"
#include "support/Find.h"
#include "support/ProgramWindows.h"
#include "support/RegisterText.h"
#include "support/ToolTesting.h"
#include "ui/common/ProgramFont.h"
#include "ui/table/CurtableModel.h"

namespace {

// The states Prepare can bring a window into before keys are pressed. A test row carries one of
// these names rather than the action itself, because QtTest calls a _data function before init()
// has made the windows for the row.
enum class Setup {
    None,
    AllActions,
    AllButSave,
    FillAddFields,
    LookUpFirstEntry,
    CheckBox6,
    CheckOption3
};

// With no focused widget the result is a readable name, so a failed comparison prints "(none)" and
// no null pointer is followed.
QString FocusName() {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName() : u"(none)"_qs;
}

// Presses the key as often as the cycle is long and names the control that has the focus
// after each press.
QStringList Walk(Qt::Key key, qsizetype presses) {
    // The list starts with the control reached by the first press, not with the one that had the
    // focus before it. For a full cycle the starting control is therefore the last name.
    QStringList visited;
    for (qsizetype i = 0; i < presses; ++i) {
        // The key goes to whatever has the focus at this moment, so each press goes on from where
        // the one before it ended.
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents();  // the Edit window looks the number up afterwards
        visited << FocusName();
    }
    return visited;
}

// A letter key as a Russian keyboard gives it: the key code is the capital letter.
void PressLetter(QWidget* widget, QChar letter, Qt::KeyboardModifiers modifiers = {}) {
    QTest::sendKeyEvent(QTest::Click, widget, static_cast<Qt::Key>(letter.toUpper().unicode()),
                        QString(letter), modifiers);
}

}  // namespace

// Registers Setup with the meta-type system, through which addColumn and QFETCH pass it. The macro
// specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Setup)

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first init() builds any window.
    void initTestCase() { UseProgramFont(); }
    void init();
    void cleanup();

    void tabCyclesThroughTheControlsInOrder_data();
    void tabCyclesThroughTheControlsInOrder();
    void altLeadsIntoTheMenus();
    void sortIsChosenWithoutAMouse();
    void focusIsVisibleFromTheStart_data();
    void focusIsVisibleFromTheStart();
    void currentCellOfTheTableIsVisible();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void enterElsewherePressesNothing_data();
    void enterElsewherePressesNothing();
    void focusComesBackWhenAToolWindowCloses_data();
    void focusComesBackWhenAToolWindowCloses();
    void escapeClosesAToolWindow_data();
    void escapeClosesAToolWindow();
    void escapeLeavesTheEditWindowWithoutAValidNumber();
    void f10OpensTheFirstMenu();
    void altAndAMenuLetterOpenThatMenu_data();
    void altAndAMenuLetterOpenThatMenu();
    void menuItemsHaveAccessKeys();
    void ctrlQLeaves_data();
    void ctrlQLeaves();

private:
    // Searches the children at any depth and gives null when none has both this type and this
    // name. A control renamed in the program shows up here.
    template <typename T>
    T* Child(QWidget* window, const QString& name) {
        return window->findChild<T*>(name);
    }
    void Prepare(QWidget* window, Setup setup);
    QWidget* Open(const QString& window);
    QWidget* OpenWithFocusOn(const QString& window, Setup setup, const QString& control);

    // Made anew by init() for each test row and dropped by cleanup(), so focus, entries and flags
    // do not pass from one row to the next.
    std::unique_ptr<ProgramWindows> windows_;
};

void KeyboardTest::init() {
    windows_ = std::make_unique<ProgramWindows>();
    InstallRegister(windows_->document,
                    MakeRegister({
                        {u"ВАЗ-2107"_qs, u"Белый"_qs, u"А123ВС"_qs, u"77"_qs, u"2008"_qs,
                         u"Иванов"_qs, u"Иван"_qs, u"Ул. Ленина 5"_qs},
                        {u"ГАЗ-3110"_qs, u"Черный"_qs, u"Е789КМ"_qs, u"77"_qs, u"2007"_qs,
                         u"Сидоров"_qs, u"Алексей"_qs, u"Ул. Тверская 8"_qs},
                        {u"FORD"_qs, u"Серый"_qs, u"В456ОР"_qs, u"50"_qs, u"2010"_qs, u"Петров"_qs,
                         u"Сергей"_qs, u"Ул. Мира 1"_qs},
                    }));
    windows_->Form1.ShowCentred();
    QVERIFY(QTest::qWaitForWindowActive(&windows_->Form1));
    windows_->Form1.ShowAllEntries();
}

void KeyboardTest::cleanup() {
    // Read before the reset, because the dialogs belong to windows_.
    QCOMPARE(windows_->dialogs.Unexpected(), 0);
    windows_.reset();
}

// Opens the window as the user does, through its command in the main window.
QWidget* KeyboardTest::Open(const QString& window) {
    TMainWindow& main = windows_->Form1;
    const std::map<QString, QAction*> commands{{u"Form2"_qs, Action(main, u"ActionAdd"_qs)},
                                               {u"Form3"_qs, Action(main, u"ActionEdit"_qs)},
                                               {u"Form4"_qs, Action(main, u"ActionSearch"_qs)},
                                               {u"Form5"_qs, Action(main, u"ActionSort"_qs)}};
    if (const auto command = commands.find(window); command != commands.end()) {
        command->second->setEnabled(true);
        command->second->trigger();
    }
    QWidget* opened = windows_->Window(window);
    // The focus moves only within the active window.
    return QTest::qWaitFor([opened] { return QApplication::activeWindow() == opened; }) ? opened
                                                                                        : nullptr;
}

// Opens the window, prepares it and puts the focus on the control, which it returns.
QWidget* KeyboardTest::OpenWithFocusOn(const QString& window, Setup setup, const QString& control) {
    QWidget* opened = Open(window);
    if (!opened) {
        return nullptr;
    }
    // Comes before the focus is set, because a disabled control cannot take it: Button1 of the Add
    // window, for example, is enabled only once the fields are filled.
    Prepare(opened, setup);
    QWidget* focused = Child<QWidget>(opened, control);
    if (focused) {
        // The reason is the one a Tab press would give, so the control is entered as from the
        // keyboard.
        focused->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();  // the Edit window looks the number up on leaving it
    }
    return focused;
}

void KeyboardTest::Prepare(QWidget* window, Setup setup) {
    TMainWindow& main = windows_->Form1;
    switch (setup) {
        case Setup::None:
            break;
        case Setup::AllActions:
        case Setup::AllButSave:
            for (QAction* action : ActionList1(main)->actions()) {
                action->setEnabled(setup == Setup::AllActions ||
                                   action != Action(main, u"ActionSave"_qs));
            }
            break;
        case Setup::FillAddFields:
            FillFields(*window, QStringList(8, u"1"_qs));
            break;
        case Setup::LookUpFirstEntry:
            Type(Child<QLineEdit>(window, u"Edit9"_qs), u"1"_qs);
            break;
        case Setup::CheckBox6:
            Child<QCheckBox>(window, u"CheckBox6"_qs)->setChecked(true);
            break;
        case Setup::CheckOption3:
            Child<QRadioButton>(window, u"RadioButton3"_qs)->setChecked(true);
            break;
    }
}

// The cycle begins with the control that has the focus when the window opens; Tab walks
// it forwards back to that control, Shift+Tab backwards. A disabled button is passed.
void KeyboardTest::tabCyclesThroughTheControlsInOrder_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QStringList>("cycle");

    QStringList allButtons;
    // The buttons are named BitBtn1 to BitBtn9, counted from 1, in the order Tab reaches them.
    for (int i = 1; i <= 9; ++i) {
        allButtons << u"BitBtn%1"_qs.arg(i);
    }
    QStringList withoutSave = allButtons;
    // BitBtn2 is the Save button. Without it the cycle has eight buttons and the table, nine stops
    // in all.
    withoutSave.removeAll(u"BitBtn2"_qs);
    QTest::newRow("main window before Open")
        << u"Form1"_qs << Setup::None << QStringList{u"BitBtn1"_qs, u"Curtable"_qs};
    QTest::newRow("main window after Open")
        << u"Form1"_qs << Setup::AllButSave << withoutSave + QStringList{u"Curtable"_qs};
    QTest::newRow("main window with unsaved changes")
        << u"Form1"_qs << Setup::AllActions << allButtons + QStringList{u"Curtable"_qs};

    // Shared by the Add and Edit windows, whose eight fields have the same names and order.
    const QStringList fields{u"Edit1"_qs, u"Edit2"_qs, u"Edit3"_qs, u"Edit4"_qs,
                             u"Edit5"_qs, u"Edit6"_qs, u"Edit7"_qs, u"Edit8"_qs};
    QTest::newRow("Add, Button1 disabled")
        << u"Form2"_qs << Setup::None << fields + QStringList{u"Button2"_qs};
    QTest::newRow("Add, all fields filled") << u"Form2"_qs << Setup::FillAddFields
                                            << fields + QStringList{u"Button1"_qs, u"Button2"_qs};
    QTest::newRow("Edit, entry looked up")
        << u"Form3"_qs << Setup::LookUpFirstEntry
        << QStringList{u"Edit9"_qs} + fields + QStringList{u"Button2"_qs};

    // The fields and check boxes are in two lists because Tab reaches the buttons between them:
    // after CheckBox5 come the enabled buttons, then Edit6.
    const QStringList firstGroup{u"Edit1"_qs,     u"Edit2"_qs,     u"Edit3"_qs,     u"Edit4"_qs,
                                 u"Edit5"_qs,     u"CheckBox1"_qs, u"CheckBox2"_qs, u"CheckBox3"_qs,
                                 u"CheckBox4"_qs, u"CheckBox5"_qs};
    const QStringList secondGroup{u"Edit6"_qs,     u"Edit7"_qs,     u"Edit8"_qs,
                                  u"CheckBox6"_qs, u"CheckBox7"_qs, u"CheckBox8"_qs};
    QTest::newRow("Search, no box checked")
        << u"Form4"_qs << Setup::None << firstGroup + QStringList{u"Button2"_qs} + secondGroup;
    QTest::newRow("Search, a box checked")
        << u"Form4"_qs << Setup::CheckBox6
        << firstGroup + QStringList{u"Button1"_qs, u"Button2"_qs} + secondGroup;

    // A cycle of one stop: a single Tab from Button2 has to end on Button2 again.
    QTest::newRow("Sort, no option checked: Tab passes the options")
        << u"Form5"_qs << Setup::None << QStringList{u"Button2"_qs};
    // The radio buttons count as one stop, and the checked one stands for the group; the unchecked
    // ones are reached with the arrow keys.
    QTest::newRow("Sort, an option checked")
        << u"Form5"_qs << Setup::CheckOption3
        << QStringList{u"Button2"_qs, u"RadioButton3"_qs, u"Button1"_qs};
}

void KeyboardTest::tabCyclesThroughTheControlsInOrder() {
    QFETCH(QString, window);
    QFETCH(Setup, setup);
    QFETCH(QStringList, cycle);
    QWidget* opened = Open(window);
    QVERIFY(opened);
    Prepare(opened, setup);
    // Waits for the focus to settle, and makes sure that the walk starts from the first control of
    // the cycle.
    QTRY_COMPARE(FocusName(), cycle.first());

    // For a cycle A, B, C the walk forwards is B, C, A, since the starting control is named only
    // when the focus returns to it.
    QStringList forwards = cycle.mid(1);
    forwards << cycle.first();
    QCOMPARE(Walk(Qt::Key_Tab, cycle.size()), forwards);

    // Reversing B, C, A gives A, C, B; moving the A to the end gives C, B, A, the walk backwards.
    // It starts from A too, because the forward walk has just ended there.
    QStringList backwards = forwards;
    std::reverse(backwards.begin(), backwards.end());
    backwards = backwards.mid(1) << cycle.first();
    QCOMPARE(Walk(Qt::Key_Backtab, cycle.size()), backwards);
}

void KeyboardTest::altLeadsIntoTheMenus() {
    TMainWindow& main = windows_->Form1;
    QTest::keyClick(BitBtns(main).front(), Qt::Key_Alt);
    QCOMPARE(MainMenu1(main)->activeAction(), Menu(main, u"N1"_qs)->menuAction());
    QTest::keyClick(MainMenu1(main), Qt::Key_Right);
    QCOMPARE(MainMenu1(main)->activeAction(), Menu(main, u"N2"_qs)->menuAction());
    QTest::keyClick(MainMenu1(main), Qt::Key_Down);
    QTRY_COMPARE(QApplication::activePopupWidget(), Menu(main, u"N2"_qs));
    QTest::keyClick(Menu(main, u"N2"_qs), Qt::Key_Escape);
    QTRY_VERIFY(!Menu(main, u"N2"_qs)->isVisible());
}

// Tab passes the options while none is checked; the Up key leads to them from the buttons.
void KeyboardTest::sortIsChosenWithoutAMouse() {
    TMainWindow& main = windows_->Form1;
    Action(main, u"ActionSort"_qs)->setEnabled(true);
    QTest::keyClick(&main, Qt::Key_F2);
    TSortWindow& sort = windows_->Form5;
    QVERIFY(QTest::qWaitForWindowActive(&sort));
    QTRY_COMPARE(FocusName(), u"Button2"_qs);

    const QStringList walk{u"RadioButton4"_qs, u"RadioButton3"_qs, u"RadioButton2"_qs};
    QStringList visited;
    for (int i = 0; i < walk.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        visited << FocusName();
    }
    QCOMPARE(visited, walk);
    QVERIFY(!Child<QRadioButton>(&sort, u"RadioButton2"_qs)->isChecked());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(Child<QRadioButton>(&sort, u"RadioButton2"_qs)->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // moves the check along
    QVERIFY(Child<QRadioButton>(&sort, u"RadioButton3"_qs)->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(FocusName(), u"RadioButton4"_qs);
    QVERIFY(Child<QRadioButton>(&sort, u"RadioButton4"_qs)->isChecked());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(FocusName(), u"Button1"_qs);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);  // back to the checked option
    QCOMPARE(FocusName(), u"RadioButton4"_qs);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);

    QVERIFY(!sort.isVisible());
    QVERIFY(main.isEnabled());
    QCOMPARE(EntryText(*windows_->document.Register(), 0).section(u'|', 5, 5), u"Иванов"_qs);
    QCOMPARE(EntryText(*windows_->document.Register(), 1).section(u'|', 5, 5), u"Петров"_qs);
    QCOMPARE(EntryText(*windows_->document.Register(), 2).section(u'|', 5, 5), u"Сидоров"_qs);
    QVERIFY(!windows_->document.Saved());
}

// The control that has the focus when its window opens, before any key is pressed, looks
// different from the same control without the focus.
void KeyboardTest::focusIsVisibleFromTheStart_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("elsewhere");  // a control to move the focus to
    QTest::newRow("main window, first toolbar button")
        << u"Form1"_qs << u"BitBtn1"_qs << u"Curtable"_qs;
    QTest::newRow("Sort, Отмена") << u"Form5"_qs << u"Button2"_qs << u"RadioButton1"_qs;
}

void KeyboardTest::focusIsVisibleFromTheStart() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, elsewhere);
    QWidget* opened = Open(window);
    QVERIFY(opened);
    QWidget* focused = Child<QWidget>(opened, control);
    QTRY_COMPARE(QApplication::focusWidget(), focused);
    // Taken before any key is sent to the control, so the picture shows what the user sees when
    // the window has just opened.
    const QImage withFocus = focused->grab().toImage();

    // The focus moves within the same window, which stays active, so the second picture differs
    // through the loss of focus.
    Child<QWidget>(opened, elsewhere)->setFocus(Qt::OtherFocusReason);
    QVERIFY(!focused->hasFocus());
    QVERIFY(focused->grab().toImage() != withFocus);
}

// A table entered by Tab has a current cell that is not selected; its frame shows it.
void KeyboardTest::currentCellOfTheTableIsVisible() {
    TMainWindow& main = windows_->Form1;
    QTest::keyClick(BitBtns(main).front(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Curtable(main));
    QTest::keyClick(Curtable(main), Qt::Key_Down);
    const QModelIndex current = Curtable(main)->currentIndex();
    QCOMPARE(current, main.TableModel().index(1, 0));
    Curtable(main)->selectionModel()->clearSelection();
    const QRect cell = Curtable(main)->visualRect(current);
    const QImage withFocus = Curtable(main)->viewport()->grab(cell).toImage();

    QTest::keyClick(Curtable(main), Qt::Key_Tab);  // leaves the table for the toolbar
    QCOMPARE(QApplication::focusWidget(), BitBtns(main).front());
    QCOMPARE(Curtable(main)->currentIndex(), current);
    QVERIFY(Curtable(main)->viewport()->grab(cell).toImage() != withFocus);
}

// Enter presses the button that has the focus, in the main window and in each tool window,
// as the space bar does; the keypad's Enter does the same.
void KeyboardTest::enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<QString>("box");  // what the press shows, if anything
    QTest::newRow("main window, Show all")
        << u"Form1"_qs << Setup::AllButSave << u"BitBtn7"_qs << false << QString();
    QTest::newRow("main window, Sort by keypad Enter")
        << u"Form1"_qs << Setup::AllButSave << u"BitBtn9"_qs << true << QString();
    QTest::newRow("Add, Добавить")
        << u"Form2"_qs << Setup::FillAddFields << u"Button1"_qs << false << QString();
    QTest::newRow("Add, Закрыть by keypad Enter")
        << u"Form2"_qs << Setup::None << u"Button2"_qs << true << QString();
    QTest::newRow("Edit, Закрыть")
        << u"Form3"_qs << Setup::LookUpFirstEntry << u"Button2"_qs << false << QString();
    // CheckBox6 is checked and nothing is typed, which matches none of the three entries, so this
    // press brings up a box.
    QTest::newRow("Search, Поиск")
        << u"Form4"_qs << Setup::CheckBox6 << u"Button1"_qs << false << u"Ничего не найдено!"_qs;
    QTest::newRow("Search, Закрыть")
        << u"Form4"_qs << Setup::None << u"Button2"_qs << false << QString();
    QTest::newRow("Sort, Сортировать")
        << u"Form5"_qs << Setup::CheckOption3 << u"Button1"_qs << false << QString();
    QTest::newRow("Sort, Отмена") << u"Form5"_qs << Setup::None << u"Button2"_qs << false
                                  << QString();
}

void KeyboardTest::enterPressesTheFocusedButton() {
    QFETCH(QString, window);
    QFETCH(Setup, setup);
    QFETCH(QString, button);
    QFETCH(bool, keypad);
    QFETCH(QString, box);
    auto* pressed = qobject_cast<QAbstractButton*>(OpenWithFocusOn(window, setup, button));
    // The pointer is null when the window did not open, the name is unknown or the control is no
    // button. A disabled button would ignore the key.
    QVERIFY(pressed && pressed->isEnabled());
    QTRY_COMPARE(FocusName(), button);
    QWidget* opened = pressed->window();
    QSignalSpy clicks(pressed, &QAbstractButton::clicked);
    // Drops the boxes shown while the window was prepared, so that Texts() holds only those caused
    // by the key.
    windows_->dialogs.Clear();

    // The main key and the keypad key have different codes, Key_Return and Key_Enter, and the
    // program has to accept both.
    QTest::keyClick(pressed, keypad ? Qt::Key_Enter : Qt::Key_Return,
                    keypad ? Qt::KeypadModifier : Qt::NoModifier);
    // One press must give one click; two would mean that the key was handled twice.
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(windows_->dialogs.Texts(), box.isEmpty() ? QStringList() : QStringList{box});
    if (opened == &windows_->Form1) {
        // A toolbar button runs its command: Sort opens its window.
        QCOMPARE(windows_->Form5.isVisible(), button == u"BitBtn9"_qs);
    } else {
        QVERIFY(!opened->isVisible());  // each of these buttons ends by closing the window
    }
}

// Enter is no default button: in a field, in a check box or in the table it presses none.
void KeyboardTest::enterElsewherePressesNothing_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("control");
    QTest::newRow("Add, last field, Добавить enabled")
        << u"Form2"_qs << Setup::FillAddFields << u"Edit8"_qs;
    QTest::newRow("Edit, record number typed") << u"Form3"_qs << Setup::None << u"Edit9"_qs;
    QTest::newRow("Search, a field, Поиск enabled")
        << u"Form4"_qs << Setup::CheckBox6 << u"Edit6"_qs;
    QTest::newRow("Search, a check box") << u"Form4"_qs << Setup::CheckBox6 << u"CheckBox6"_qs;
    QTest::newRow("main window, the table") << u"Form1"_qs << Setup::AllButSave << u"Curtable"_qs;
}

void KeyboardTest::enterElsewherePressesNothing() {
    QFETCH(QString, window);
    QFETCH(Setup, setup);
    QFETCH(QString, control);
    QWidget* focused = OpenWithFocusOn(window, setup, control);
    QVERIFY(focused);
    QTRY_COMPARE(FocusName(), control);
    QWidget* opened = focused->window();
    if (control == u"Edit9"_qs) {
        // Typed while Edit9 has the focus, so that a look-up seen later could only come from
        // Enter.
        Type(focused, u"1"_qs);
    }
    // A QSignalSpy can be neither copied nor moved, so the vector holds pointers. Check boxes are
    // QAbstractButtons as well and get a spy, so Enter toggling one would be counted too.
    std::vector<std::unique_ptr<QSignalSpy>> clicks;
    for (QAbstractButton* button : opened->findChildren<QAbstractButton*>()) {
        clicks.push_back(std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked));
    }
    const bool checked = control == u"CheckBox6"_qs;

    QTest::keyClick(focused, Qt::Key_Return);
    QTest::keyClick(focused, Qt::Key_Enter, Qt::KeypadModifier);
    // Lets work that was only queued by the keys run, so a late click or look-up is still noticed.
    QCoreApplication::processEvents();
    for (const auto& spy : clicks) {
        QCOMPARE(spy->size(), 0);
    }
    QVERIFY(opened->isVisible());
    QCOMPARE(FocusName(), control);
    QVERIFY(windows_->dialogs.Boxes().empty());
    if (checked) {
        QVERIFY(Child<QCheckBox>(opened, control)->isChecked());
    }
    if (control == u"Edit9"_qs) {  // nothing was looked up
        QVERIFY(Child<QLineEdit>(opened, u"Edit1"_qs)->text().isEmpty());
    }
}

// Closing a tool window, however it closes, gives the focus back to the control of the main
// window that had it, and the table its current cell while it still has that row; a change
// makes its entry current instead.
void KeyboardTest::focusComesBackWhenAToolWindowCloses_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");  // of the main window
    QTest::addColumn<Setup>("setup");      // of the tool window
    QTest::addColumn<QString>("closer");   // the button that closes it; empty: its title bar
    QTest::addColumn<int>("row");          // the table's current cell afterwards
    QTest::newRow("Add closed, from the table")
        << u"Form2"_qs << u"Curtable"_qs << Setup::None << u"Button2"_qs << 2;
    QTest::newRow("Add after adding, from the table: the new entry is current")
        << u"Form2"_qs << u"Curtable"_qs << Setup::FillAddFields << u"Button1"_qs << 4;
    QTest::newRow("Edit by its title bar, from the table")
        << u"Form3"_qs << u"Curtable"_qs << Setup::None << QString() << 2;
    QTest::newRow("Search closed, from its toolbar button")
        << u"Form4"_qs << u"BitBtn8"_qs << Setup::None << u"Button2"_qs << 2;
    QTest::newRow("Search finding nothing: the row is gone, the table starts at its top")
        << u"Form4"_qs << u"Curtable"_qs << Setup::CheckBox6 << u"Button1"_qs << 0;
    QTest::newRow("Sort after sorting, from the table: the first entry is current")
        << u"Form5"_qs << u"Curtable"_qs << Setup::CheckOption3 << u"Button1"_qs << 1;
    QTest::newRow("Sort cancelled, from the Add button")
        << u"Form5"_qs << u"BitBtn3"_qs << Setup::None << u"Button2"_qs << 2;
}

void KeyboardTest::focusComesBackWhenAToolWindowCloses() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(Setup, setup);
    QFETCH(QString, closer);
    QFETCH(int, row);
    TMainWindow& main = windows_->Form1;
    Prepare(&main, Setup::AllButSave);
    QWidget* before = Child<QWidget>(&main, control);
    Curtable(main)->setCurrentIndex(main.TableModel().index(2, 3));
    before->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(FocusName(), control);

    QWidget* opened = Open(window);
    QVERIFY(opened);
    QVERIFY(!main.isEnabled());
    Prepare(opened, setup);
    if (closer.isEmpty()) {
        opened->close();
    } else {
        Child<QAbstractButton>(opened, closer)->click();
    }
    QVERIFY(!opened->isVisible());
    QVERIFY(main.isEnabled());

    QTRY_COMPARE(FocusName(), control);
    const QModelIndex cell = Curtable(main)->currentIndex();
    QCOMPARE(cell.row(), row);
    QCOMPARE(cell.column(), row == 0 ? 0 : 3);
    // A screen reader finds the same: the focused control, and in the table the cell.
    QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(before);
    QVERIFY(focused->state().focused);
    if (before == Curtable(main)) {
        QAccessibleInterface* current = focused->focusChild();
        QVERIFY(current && current->tableCellInterface());
        QCOMPARE(current->tableCellInterface()->rowIndex(), cell.row());
        QCOMPARE(current->tableCellInterface()->columnIndex(), cell.column());
    }
}

// Escape, from whichever control has the focus, closes the window through its close handler,
// as the title bar's close button does: the controls are reset and the main window comes back.
void KeyboardTest::escapeClosesAToolWindow_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("reset");  // a field emptied or a box unchecked on closing
    QTest::newRow("Add, in a filled field")
        << u"Form2"_qs << Setup::FillAddFields << u"Edit3"_qs << u"Edit1"_qs;
    QTest::newRow("Add, on Добавить")
        << u"Form2"_qs << Setup::FillAddFields << u"Button1"_qs << u"Edit8"_qs;
    QTest::newRow("Edit, after a lookup")
        << u"Form3"_qs << Setup::LookUpFirstEntry << u"Edit2"_qs << u"Edit1"_qs;
    QTest::newRow("Search, on a checked box")
        << u"Form4"_qs << Setup::CheckBox6 << u"CheckBox6"_qs << u"CheckBox6"_qs;
    QTest::newRow("Search, in a field")
        << u"Form4"_qs << Setup::CheckBox6 << u"Edit6"_qs << u"CheckBox6"_qs;
    QTest::newRow("Sort, on the chosen option")
        << u"Form5"_qs << Setup::CheckOption3 << u"RadioButton3"_qs << u"RadioButton3"_qs;
    QTest::newRow("Sort, on Отмена")
        << u"Form5"_qs << Setup::CheckOption3 << u"Button2"_qs << u"RadioButton3"_qs;
}

void KeyboardTest::escapeClosesAToolWindow() {
    QFETCH(QString, window);
    QFETCH(Setup, setup);
    QFETCH(QString, control);
    QFETCH(QString, reset);
    QWidget* focused = OpenWithFocusOn(window, setup, control);
    QVERIFY(focused);
    QTRY_COMPARE(FocusName(), control);
    QWidget* opened = focused->window();
    const auto resetDone = [&] {
        QWidget* w = Child<QWidget>(opened, reset);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            return edit->text().isEmpty();
        }
        return !qobject_cast<QAbstractButton*>(w)->isChecked();
    };
    QTRY_VERIFY(!resetDone());  // the Edit window looks the number up after the focus moved
    const int registerSize = windows_->document.Count();

    QTest::keyClick(focused, Qt::Key_Escape);
    QVERIFY(!opened->isVisible());
    QVERIFY(resetDone());
    QVERIFY(windows_->Form1.isEnabled());
    QCOMPARE(windows_->document.Count(), registerSize);
    QVERIFY(windows_->document.Saved());
}

// The trap of the Edit window: leaving an empty number field asks for a number and puts the
// focus back there every time. Escape still leaves, with no number, as the title bar does.
void KeyboardTest::escapeLeavesTheEditWindowWithoutAValidNumber() {
    QWidget* number = OpenWithFocusOn(u"Form3"_qs, Setup::None, u"Edit9"_qs);
    QVERIFY(number);
    QWidget* edit = number->window();
    QTest::keyClick(number, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(windows_->dialogs.Texts(), QStringList{u"Введите номер записи 1-3"_qs});
    QTRY_COMPARE(FocusName(), u"Edit9"_qs);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(!edit->isVisible());
    QVERIFY(windows_->Form1.isEnabled());
    QCOMPARE(windows_->dialogs.Texts().size(), 1);  // no second refusal on the way out
    windows_->dialogs.Clear();
}

// F10 opens the first menu with its first available item chosen, as Alt with Ф does.
void KeyboardTest::f10OpensTheFirstMenu() {
    TMainWindow& main = windows_->Form1;
    QTest::keyClick(BitBtns(main).front(), Qt::Key_F10);
    QMenu* file = Menu(main, u"N1"_qs);
    QTRY_COMPARE(QApplication::activePopupWidget(), file);
    QCOMPARE(file->activeAction(), Action(main, u"ActionOpen"_qs));
    QTest::keyClick(file, Qt::Key_Escape);
    QTRY_VERIFY(!file->isVisible());
}

void KeyboardTest::altAndAMenuLetterOpenThatMenu_data() {
    QTest::addColumn<int>("letter");
    QTest::addColumn<QString>("menu");
    QTest::newRow("Alt+Ф: Файл") << int(u'Ф') << u"N1"_qs;
    QTest::newRow("Alt+У: Учет") << int(u'У') << u"N2"_qs;
    QTest::newRow("Alt+В: Выполнить") << int(u'В') << u"N3"_qs;
}

void KeyboardTest::altAndAMenuLetterOpenThatMenu() {
    QFETCH(int, letter);
    QFETCH(QString, menu);
    TMainWindow& main = windows_->Form1;
    PressLetter(BitBtns(main).front(), QChar(letter), Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), Menu(main, menu));
    QTest::keyClick(Menu(main, menu), Qt::Key_Escape);
    QTRY_VERIFY(!Menu(main, menu)->isVisible());
}

// In an open menu a letter runs its item: every item has one of its own.
void KeyboardTest::menuItemsHaveAccessKeys() {
    TMainWindow& main = windows_->Form1;
    for (QMenu* menu : {Menu(main, u"N1"_qs), Menu(main, u"N2"_qs), Menu(main, u"N3"_qs)}) {
        QSet<QString> keys;
        for (QAction* item : menu->actions()) {
            const QKeySequence key = QKeySequence::mnemonic(item->text());
            QVERIFY2(!key.isEmpty(), qPrintable(item->text()));
            keys.insert(key.toString());
        }
        QCOMPARE(keys.size(), menu->actions().size());
    }
    Prepare(&main, Setup::AllButSave);
    PressLetter(BitBtns(main).front(), u'У', Qt::AltModifier);
    QTRY_COMPARE(QApplication::activePopupWidget(), Menu(main, u"N2"_qs));
    PressLetter(Menu(main, u"N2"_qs), u'в');  // "Показать &все"
    QTRY_VERIFY(!Menu(main, u"N2"_qs)->isVisible());
    QCOMPARE(main.TableModel().rowCount(), 1 + 3);
}

// Ctrl+Q is "Выход": it leaves as the close button does, asking first about unsaved data.
void KeyboardTest::ctrlQLeaves_data() {
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("answerNo");
    QTest::newRow("saved: leaves at once") << true << false;
    QTest::newRow("unsaved, answered No: stays") << false << true;
    QTest::newRow("unsaved, answered Yes: leaves") << false << false;
}

void KeyboardTest::ctrlQLeaves() {
    QFETCH(bool, saved);
    QFETCH(bool, answerNo);
    TMainWindow& main = windows_->Form1;
    if (!saved) {
        windows_->document.MarkUnsaved();
        windows_->dialogs.QueueAnswer(answerNo ? TAnswer::No : TAnswer::Yes);
    }
    QCOMPARE(Action(main, u"NExit"_qs)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QTest::keyClick(BitBtns(main).front(), Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(main.isVisible(), answerNo);
    QCOMPARE(windows_->dialogs.Boxes().size(), saved ? 0u : 1u);
    QVERIFY(windows_->dialogs.AllAnswersUsed());
}

// Supplies main() with a QApplication and runs the private slots. The moc file is included after
// it because the class is declared in a .cpp file.
QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
