// What the four tool windows share: placement over the main window, staying usable while
// the main window is disabled, errors of their handlers, tab order and where the focus
// goes on opening.
#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <exception>
#include <functional>
#include <memory>
#include <new>

#include "document/RegisterDocument.h"
#include "os/InOutError.h"
#include "support/Documents.h"
#include "support/FakeDialogs.h"
#include "support/FakeMainLink.h"
#include "support/RegisterText.h"
#include "support/ToolTesting.h"
#include "ui/common/ProgramFont.h"
#include "ui/dialogs/DialogQuestions.h"
#include "ui/tools/AddWindow.h"
#include "ui/tools/EditWindow.h"
#include "ui/tools/SearchWindow.h"
#include "ui/tools/SortWindow.h"

namespace {

// Members are built in this order and destroyed in reverse: questions needs dialogs, document
// needs questions, and the document goes away before the main link that it was given as its
// observer.
struct Windows {
    Windows() { document.SetObserver(&main); }

    FakeMainLink main;
    FakeDialogs dialogs;
    TDialogQuestions questions{dialogs};
    TRegisterDocument document{questions};
};

using Factory = std::function<std::unique_ptr<TToolWindow>(Windows&)>;

// Turns a window class into a value, so that a data row can carry it and the test body can create
// the window without knowing its type.
template <typename Window>
Factory Make() {
    return [](Windows& w) { return std::make_unique<Window>(w.document, w.main, w.dialogs); };
}

// Brings the open window to where Button1 does its work.
using Setup = std::function<void(TToolWindow&)>;

// Null unless a descendant has both this object name and the type T, so a control whose class
// changes is no longer found here.
template <typename T>
T* Child(TToolWindow& window, const QString& name) {
    return window.findChild<T*>(name);
}

}  // namespace

// addColumn and QFETCH pass these types through Qt's metatype system, which needs them declared.
// The macro specialises a Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Factory)
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(std::exception_ptr)

class ToolWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseProgramFont(); }
    void init();
    void cleanup();

    // Qt Test calls the slot with the suffix _data first and then the test once per row, so both
    // tests that use WindowRows run for each of the four windows.
    void placedOverMainWindowThenWhereLeft_data() { WindowRows(); }
    void placedOverMainWindowThenWhereLeft();
    void staysUsableWhileMainWindowIsDisabled_data() { WindowRows(); }
    void staysUsableWhileMainWindowIsDisabled();
    void handlerErrorIsShownAndTheWindowGoesOn_data();
    void handlerErrorIsShownAndTheWindowGoesOn();
    void tabOrderOfAddWindow();
    void tabOrderOfEditWindow();
    void tabOrderOfSearchWindow();
    void tabOrderOfSortWindow();

private:
    void WindowRows();
    // Opens the window and presses Tab until the focus is back where it started; the names
    // of the controls it passed, the first one included.
    QStringList TabRound(TToolWindow& window, const std::function<void()>& prepare = {});
    // Renewed for each data row, since init and cleanup run around every row and not just around
    // every test.
    std::unique_ptr<Windows> env_;
};

// The register holds a single entry, so 1 is the entry number that the tests of the Edit window
// type for a successful lookup.
void ToolWindowTest::init() {
    env_ = std::make_unique<Windows>();
    InstallRegister(env_->document, MakeRegister({
                                        {u"ВАЗ"_qs, u"Белый"_qs, u"А1"_qs, u"77"_qs, u"2008"_qs,
                                         u"Иванов"_qs, u"Иван"_qs, u"Ул"_qs},
                                    }));
}

// A test's window is a local and is gone by now, even when a failed check made the test return
// early. Once env_ is released too, a top-level widget that remains was leaked by the row that has
// just run.
void ToolWindowTest::cleanup() {
    env_.reset();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void ToolWindowTest::WindowRows() {
    QTest::addColumn<Factory>("make");
    QTest::addColumn<QSize>("size");
    QTest::newRow("Add") << Make<TAddWindow>() << QSize(218, 281);
    QTest::newRow("Edit") << Make<TEditWindow>() << QSize(217, 302);
    QTest::newRow("Search") << Make<TSearchWindow>() << QSize(241, 281);
    QTest::newRow("Sort") << Make<TSortWindow>() << QSize(204, 157);
}

void ToolWindowTest::placedOverMainWindowThenWhereLeft() {
    QFETCH(Factory, make);
    QFETCH(QSize, size);
    auto window = make(*env_);
    QWidget* main = env_->main.MainWindow();
    // The main window has to be on screen before the tool window opens, because the check below
    // measures against its frame.
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));

    window->OpenTool();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // A size equal to both the minimum and the maximum means that the user cannot resize the
    // window.
    QCOMPARE(window->size(), size);
    QCOMPARE(window->minimumSize(), size);
    QCOMPARE(window->maximumSize(), size);
    QVERIFY(window->windowFlags().testFlag(Qt::Tool));
    // Qt hands the disabled state of a widget down to its children, so with the main window as
    // parent the tool window would be disabled along with it.
    QVERIFY(window->parentWidget() == nullptr);
    // Centred to within the thin frame, whose size is known only once the window is shown.
    const QPoint offset = window->frameGeometry().center() - main->frameGeometry().center();
    // The length is |dx| + |dy|: an offset of 3,-1 gives 4 and passes, 3,2 gives 5 and fails.
    QVERIFY2(offset.manhattanLength() <= 4,
             qPrintable(u"%1,%2"_qs.arg(offset.x()).arg(offset.y())));

    window->close();
    // Both windows are moved while the tool window is closed. If the second opening centred it
    // again, it would land over the new place of the main window instead of staying at 30,40.
    window->move(30, 40);
    main->move(300, 300);
    window->OpenTool();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->pos(), QPoint(30, 40));
    window->close();
}

void ToolWindowTest::staysUsableWhileMainWindowIsDisabled() {
    QFETCH(Factory, make);
    auto window = make(*env_);
    window->OpenTool();
    env_->main.SetMainEnabled(false);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QVERIFY(window->isEnabled());

    // Forgets the SetMainEnabled(false) made above, so that the list compared below holds just
    // what closing the window asks for.
    env_->main.Clear();
    auto* close = window->findChild<QPushButton*>(u"Button2"_qs);
    QVERIFY(close->isEnabled());
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!window->isVisible());
    QCOMPARE(env_->main.Calls(), QStringList{u"SetMainEnabled(true)"_qs});
    QVERIFY(env_->main.MainWindow()->isEnabled());
}

// Four windows with two errors each give eight rows. A row needs a setup that leaves Button1
// enabled and the name of the call at which the error is to strike.
void ToolWindowTest::handlerErrorIsShownAndTheWindowGoesOn_data() {
    QTest::addColumn<Factory>("make");
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("failingCall");  // the first thing Button1 asks of the main window
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("shown");

    const Setup fillAll = [](TToolWindow& window) {
        FillFields(window, {u"ВАЗ"_qs, u"Синий"_qs, u"А2"_qs, u"50"_qs, u"2011"_qs, u"Петров"_qs,
                            u"Пётр"_qs, u"Ул"_qs});
    };
    const Setup lookUpAndChange = [](TToolWindow& window) {
        auto* number = Child<QLineEdit>(window, u"Edit9"_qs);
        number->setFocus(Qt::MouseFocusReason);
        number->setText(u"1"_qs);
        // Leaving Edit9 by Tab is what starts the lookup; setting its text alone would leave the
        // other fields as they were.
        QTest::keyClick(number, Qt::Key_Tab);
        QCoreApplication::processEvents();  // the lookup runs once the focus has moved
        QCOMPARE(Child<QLineEdit>(window, u"Edit1"_qs)->text(), u"ВАЗ"_qs);
        auto* colour = Child<QLineEdit>(window, u"Edit2"_qs);
        // The test runs this setup twice, and the first change may already be in the register when
        // its handler fails. Taking a colour that the field does not show gives Button1 a real
        // change both times: Белый becomes Чёрный, and Чёрный becomes Серый.
        colour->setText(colour->text() == u"Чёрный"_qs ? u"Серый"_qs : u"Чёрный"_qs);
    };
    const Setup checkModel = [](TToolWindow& window) {
        FillFields(window, {u"ваз"_qs});
        // setChecked leaves the box on when the setup runs a second time, where a click would
        // switch it off again.
        Child<QAbstractButton>(window, u"CheckBox1"_qs)->setChecked(true);
    };
    const Setup chooseSurname = [](TToolWindow& window) {
        QTest::mouseClick(Child<QAbstractButton>(window, u"RadioButton4"_qs), Qt::LeftButton);
    };

    struct Row {
        const char* window;
        Factory make;
        Setup setup;
        QString failingCall;
    };
    const Row rows[] = {{"Add", Make<TAddWindow>(), fillAll, u"ShowCount"_qs},
                        {"Edit", Make<TEditWindow>(), lookUpAndChange, u"ShowAllEntries"_qs},
                        {"Search", Make<TSearchWindow>(), checkModel, u"ShowRows"_qs},
                        {"Sort", Make<TSortWindow>(), chooseSurname, u"ShowAllEntries"_qs}};
    for (const Row& row : rows) {
        QTest::addRow("%s, out of memory", row.window)
            << row.make << row.setup << row.failingCall << std::make_exception_ptr(std::bad_alloc())
            << u"std::bad_alloc."_qs;
        // The exception_ptr keeps the error's own type on its way through the data table, so the
        // two kinds of error can be told apart by the text shown.
        QTest::addRow("%s, I/O error", row.window)
            << row.make << row.setup << row.failingCall
            << std::make_exception_ptr(EInOutError::Unlisted(28)) << u"I/O error 28."_qs;
    }
}

// Without the boundary the error would leave the handler for the event loop, which ends
// the program with the register unsaved.
void ToolWindowTest::handlerErrorIsShownAndTheWindowGoesOn() {
    QFETCH(Factory, make);
    QFETCH(Setup, setup);
    QFETCH(QString, failingCall);
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, shown);
    auto window = make(*env_);
    window->OpenTool();
    env_->main.SetMainEnabled(false);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    setup(*window);
    // The setup may cause calls and boxes of its own, such as those of a lookup. They are dropped
    // here, so that what follows counts Button1 alone.
    env_->main.Clear();
    env_->dialogs.Clear();

    auto* button1 = Child<QPushButton>(*window, u"Button1"_qs);
    QVERIFY(button1->isEnabled());
    // Armed right before the click, so that the setup cannot use up the failure.
    env_->main.FailNext(failingCall, error);
    QTest::mouseClick(button1, Qt::LeftButton);

    QCOMPARE(env_->dialogs.Boxes().size(), std::size_t{1});
    QCOMPARE(env_->dialogs.Boxes().front().type, FakeDialogs::Type::Error);
    QCOMPARE(env_->dialogs.Texts(), QStringList{shown});
    // The list ends with the failing call: the handler did not go on after it, and the main window
    // was not enabled.
    QCOMPARE(env_->main.Calls(), QStringList{failingCall});
    QVERIFY(window->isVisible());
    QVERIFY(!env_->main.MainWindow()->isEnabled());  // still behind the open tool window

    // The same work again, now without the error: the window does it and closes. The
    // interrupted handler may have cleared what it had taken from the controls.
    setup(*window);
    env_->main.Clear();
    env_->dialogs.Clear();
    QVERIFY(button1->isEnabled());
    QTest::mouseClick(button1, Qt::LeftButton);
    QVERIFY(!window->isVisible());
    // Looks for the error's text instead of demanding no boxes, so a message that belongs to the
    // successful work does not fail the test.
    QVERIFY(!env_->dialogs.Texts().contains(shown));
    // Just the first and the last call are fixed, since the calls between them may differ from
    // window to window. Enabling the main window has to come last.
    QCOMPARE(env_->main.Calls().first(), failingCall);
    QCOMPARE(env_->main.Calls().last(), u"SetMainEnabled(true)"_qs);
    QVERIFY(env_->main.MainWindow()->isEnabled());
}

QStringList ToolWindowTest::TabRound(TToolWindow& window, const std::function<void()>& prepare) {
    window.OpenTool();
    // QVERIFY cannot be used in a function that returns a value. A list with this one text makes
    // the caller's comparison fail and shows the reason.
    if (!QTest::qWaitForWindowActive(&window)) {
        return {u"window not active"_qs};
    }
    if (prepare) {
        prepare();
    }
    // Taken after prepare, which may move the focus: in the Sort window the round then starts at
    // the option just clicked.
    QWidget* first = QApplication::focusWidget();
    QStringList names;
    // The limit of 40 names ends a round that never comes back to its first control, for example
    // when the focus gets caught between two others.
    for (QWidget* w = first; names.size() < 40;) {
        names << (w ? w->objectName() : u"none"_qs);
        QTest::keyClick(w, Qt::Key_Tab);
        QCoreApplication::processEvents();  // lets a lookup of Edit9 run
        w = QApplication::focusWidget();
        // The name is noted before Tab is pressed, so the first control is in the list once and
        // the return to it is not added.
        if (w == first) {
            break;
        }
    }
    return names;
}

// Tab passes over disabled controls in Qt, and the round expected of the untouched form goes from
// Edit8 straight to Button2, without Button1.
void ToolWindowTest::tabOrderOfAddWindow() {
    TAddWindow window(env_->document, env_->main, env_->dialogs);
    QCOMPARE(TabRound(window),
             (QStringList{u"Edit1"_qs, u"Edit2"_qs, u"Edit3"_qs, u"Edit4"_qs, u"Edit5"_qs,
                          u"Edit6"_qs, u"Edit7"_qs, u"Edit8"_qs, u"Button2"_qs}));
}

void ToolWindowTest::tabOrderOfEditWindow() {
    TEditWindow window(env_->document, env_->main, env_->dialogs);
    // Tab out of Edit9 starts a lookup, so the field gets the number of the one existing entry
    // before the round begins.
    const QStringList names = TabRound(
        window, [&window] { window.findChild<QLineEdit*>(u"Edit9"_qs)->setText(u"1"_qs); });
    QCOMPARE(names,
             (QStringList{u"Edit9"_qs, u"Edit1"_qs, u"Edit2"_qs, u"Edit3"_qs, u"Edit4"_qs,
                          u"Edit5"_qs, u"Edit6"_qs, u"Edit7"_qs, u"Edit8"_qs, u"Button2"_qs}));
    // The lookup made on the way found its entry and had nothing to report.
    QVERIFY(env_->dialogs.Boxes().empty());
}

void ToolWindowTest::tabOrderOfSearchWindow() {
    TSearchWindow window(env_->document, env_->main, env_->dialogs);
    const QStringList names = TabRound(window, [&window] {
        window.findChild<QAbstractButton*>(u"CheckBox1"_qs)->setChecked(true);
    });
    // The order does not follow the numbers in the names: the fields and boxes 1 to 5 come first,
    // then both buttons, then fields 6 to 8 and their boxes.
    QCOMPARE(names,
             (QStringList{u"Edit1"_qs, u"Edit2"_qs, u"Edit3"_qs, u"Edit4"_qs, u"Edit5"_qs,
                          u"CheckBox1"_qs, u"CheckBox2"_qs, u"CheckBox3"_qs, u"CheckBox4"_qs,
                          u"CheckBox5"_qs, u"Button1"_qs, u"Button2"_qs, u"Edit6"_qs, u"Edit7"_qs,
                          u"Edit8"_qs, u"CheckBox6"_qs, u"CheckBox7"_qs, u"CheckBox8"_qs}));
}

void ToolWindowTest::tabOrderOfSortWindow() {
    TSortWindow window(env_->document, env_->main, env_->dialogs);
    // With a single stop, the first Tab returns to Button2 and the round ends after one name.
    QCOMPARE(TabRound(window), QStringList{u"Button2"_qs});  // no option checked yet
    // Closed so that TabRound opens the same window a second time.
    window.close();
    const QStringList names = TabRound(window, [&window] {
        QTest::mouseClick(window.findChild<QAbstractButton*>(u"RadioButton3"_qs), Qt::LeftButton);
    });
    // The options count as one stop: the checked one is in the round and the others are passed
    // over. Button1 has joined it now that an option is chosen.
    QCOMPARE(names, (QStringList{u"RadioButton3"_qs, u"Button1"_qs, u"Button2"_qs}));
}

// The .moc file is included below because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_MAIN(ToolWindowTest)
#include "tst_toolwindow.moc"
