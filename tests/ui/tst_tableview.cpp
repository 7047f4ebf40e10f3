// The table a clerk works in: record numbers always whole, cut values in a tooltip, columns
// the user widens and a window that grows, both kept for the next start, "Исходный вид"
// giving back the window as laid out, and the entry of the current row one key away.
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "registry/Change.h"
#include "support/Documents.h"
#include "support/Find.h"
#include "support/ProgramWindows.h"
#include "support/RegisterText.h"
#include "support/ToolTesting.h"
#include "ui/speech/Announcer.h"
#include "ui/table/CellDelegate.h"
#include "ui/table/CurtableModel.h"
#include "ui/table/TableColumns.h"

namespace {

// Drives the real main window through a table model whose row 0 is the title row, so an entry's
// row equals its record number in the full table but not in a find result. A test starts in a
// fresh temporary directory with its own settings, writes a generated register there, opens it
// through the menu actions and then sends mouse and key events to the table. Queued dialog answers
// must be in place before the action that asks for them. Closing the window and starting the
// windows again within a test stands for the next start of the program.
constexpr std::array<int, 9> kLaidOutWidths{21, 64, 58, 45, 37, 50, 94, 81, 186};
// Below a 42 px strip the table takes 314 px, and the status bar adds 20: 42 + 314 + 20 = 376, the
// height the window tests expect under the menu bar.
const QRect kTableRoom{0, 42, 648, 314};
const QString kLongAddress =
    QStringLiteral("Г. Подольск, Ул. Кирова, Д. 12, Кв. 125, Подъезд 3, Этаж 9");

// The n-th entry of a generated register (1-based): its model and surname carry the number.
QString Line(int n) {
    // arg() replaces every %1 at once, so Line(2) has ВАЗ-2, А2ВС and Иванов2. The address is
    // appended after arg() and takes no part in the replacement.
    return QStringLiteral("ВАЗ-%1 Белый А%1ВС 77 2008 Иванов%1 Иван ").arg(n) + kLongAddress;
}

// The entries are all alike and differ by position alone, which is enough for tests of the number
// column. Nothing is formatted per entry, so a million can be built without text for each.
std::unique_ptr<Torvel> Entries(int count) {
    auto base = std::make_unique<Torvel>();
    const std::string model = W(u"ВАЗ-2107"_qs);
    const std::string color = W(u"Белый"_qs);
    const std::string surname = W(u"Иванов"_qs);
    const std::string address = W(kLongAddress);
    const TValueViews values{model, color, "A123BC", "77", "2008", surname, "Ivan", address};
    for (int n = 0; n < count; ++n) {
        base->AddNormal(values);
    }
    return base;
}

}  // namespace

// Lets a TAnswer travel as a test data column. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(TAnswer)

class TestTableView : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init and cleanup around each data row as well, so rows of one test share no
    // files, settings or windows.
    void init();
    void cleanup();

    void numberColumnShowsTheLargestNumberWhole_data();
    void numberColumnShowsTheLargestNumberWhole();
    void cutValueShowsWholeInATooltip();
    void titleRowBordersWidenColumns();
    void keysWidenTheCurrentColumn();
    void windowGrowsWithTheTableAndFindBar();
    void viewIsKeptAndOriginalViewGivesTheLayoutBack();
    void maximisedWindowStaysMaximised();
    void enterOrDoubleClickEditsTheEntry_data();
    void enterOrDoubleClickEditsTheEntry();
    void deleteKeyAsksAndDeletesTheEntry_data();
    void deleteKeyAsksAndDeletesTheEntry();
    void changesScrollTheirEntryIntoView();
    void changesOfOneEntryKeepTheTableAndTellWhatChanged();

private:
    // Also called in the middle of a test to act as a restart. References taken from main() or
    // table() before that call are then dangling and must be fetched again.
    void StartWindows();
    void OpenRegister(int entries);
    void OpenFindBar(const QString& text);
    void OpenTwelve(const QString& found);
    QStringList NumbersShown() const;
    void ClickCell(int row, int column, bool twice);
    QPoint BorderOfTitleRow(int column) const;
    bool RowInView(int row) const;
    // Dereferences windows_, so it is valid only after StartWindows and until cleanup.
    TMainWindow& main() const { return windows_->Form1; }
    QTableView* table() const { return Curtable(main()); }
    FakeDialogs& dialogs() const { return windows_->dialogs; }

    QString startDir_;
    // Declared before windows_, so that even without cleanup the windows would be destroyed before
    // the directory.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ProgramWindows> windows_;
};

// The order matters: the directory must exist before it becomes current, and the settings path
// must be set before the windows start, because setPath does not affect QSettings objects that
// already exist.
void TestTableView::init() {
    startDir_ = QDir::currentPath();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir::setCurrent(dir_->path()));
    // The view is kept in the settings: each test starts as at the first start.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       dir_->filePath(QStringLiteral("settings")));
    StartWindows();
}

// The windows go first, while the temporary directory is still current. The start directory is
// restored before the temporary one is removed, since some platforms refuse to delete a current
// directory.
void TestTableView::cleanup() {
    windows_.reset();
    QVERIFY(QDir::setCurrent(startDir_));
    dir_.reset();
}

void TestTableView::StartWindows() {
    // On a restart the new windows are built before the assignment destroys the old ones. Whatever
    // the new start should read must therefore be stored by then, which is why the tests close the
    // main window first.
    windows_ = std::make_unique<ProgramWindows>();
    main().ShowCentred();
    // Key and focus checks depend on an active window, so the tests wait for it here.
    QVERIFY(QTest::qWaitForWindowActive(&main()));
}

// Writes entries 1 to n to baza.txt in the current directory, opens it as the user would and shows
// it all. With 0 entries the file is empty.
void TestTableView::OpenRegister(int entries) {
    QFile file(QStringLiteral("baza.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (int n = 1; n <= entries; ++n) {
        // The file is opened without the Text flag, so the line end is written as exactly these
        // two bytes on every platform.
        file.write(QByteArray::fromStdString(W(Line(n)) + "\r\n"));
    }
    // Closing flushes the buffered lines; otherwise the program could read a shortened file.
    file.close();
    // The question comes up inside trigger(), so its answer has to be waiting beforehand.
    dialogs().QueueAnswer(TAnswer::Yes);
    Action(main(), u"ActionOpen"_qs)->trigger();
    Action(main(), u"ActionShowAll"_qs)->trigger();
    // An answer left over would mean that opening did not ask its question.
    QVERIFY(dialogs().AllAnswersUsed());
    QCOMPARE(windows_->document.Count(), entries);
    // Forgets the boxes shown while opening, so that a test's later checks see only those it
    // caused itself.
    dialogs().Clear();
}

void TestTableView::OpenFindBar(const QString& text) {
    Action(main(), u"ActionFind"_qs)->trigger();
    Find<QLineEdit>(main(), u"FindText"_qs)->setText(text);
}

// Twelve entries, all shown or, with a text to find, those of the find bar's result.
void TestTableView::OpenTwelve(const QString& found) {
    OpenRegister(12);
    if (!found.isEmpty()) {
        OpenFindBar(found);
        // The expected list belongs to the text "иванов1", which matches Иванов1, 10, 11 and 12
        // whatever the case. Another text would need another list. The check is polled because the
        // result need not be there as soon as the text is set.
        QTRY_COMPARE(NumbersShown(), (QStringList{u"1"_qs, u"10"_qs, u"11"_qs, u"12"_qs}));
    }
}

QStringList TestTableView::NumbersShown() const {
    QStringList numbers;
    // Starts at 1 to pass over the title row, so a table without entries gives an empty list.
    for (int row = 1; row < main().TableModel().rowCount(); ++row) {
        numbers << main().TableModel().index(row, 0).data().toString();
    }
    return numbers;
}

void TestTableView::ClickCell(int row, int column, bool twice) {
    // visualRect is in viewport coordinates, so the events go to the viewport and not to the table
    // itself. The cell must be scrolled into view.
    const QPoint centre = table()->visualRect(main().TableModel().index(row, column)).center();
    if (twice) {
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, centre);
    } else {
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, centre);
    }
}

// The right border of the column's cell in the title row, in the viewport.
QPoint TestTableView::BorderOfTitleRow(int column) const {
    const QRect cell = table()->visualRect(main().TableModel().index(0, column));
    // The -1 picks the last pixel inside the column. With laid-out widths and no scrolling, Model
    // starts at 21 and is 64 wide, so its border is at 21 + 64 - 1 = 84.
    return {table()->columnViewportPosition(column) + table()->columnWidth(column) - 1,
            cell.center().y()};
}

// The whole cell must lie in the viewport; a row cut at an edge does not count. Column 0 is
// measured, so the table must not be scrolled sideways either.
bool TestTableView::RowInView(int row) const {
    const QRect cell = table()->visualRect(main().TableModel().index(row, 0));
    return table()->viewport()->rect().contains(cell);
}

// ---- record numbers whole

void TestTableView::numberColumnShowsTheLargestNumberWhole_data() {
    QTest::addColumn<int>("entries");
    // 0 checks the laid-out width itself; the others cover three, four and seven digits, since the
    // width depends on the length of the last number.
    QTest::newRow("none: as laid out") << 0;
    QTest::newRow("999") << 999;
    QTest::newRow("1,000") << 1000;
    QTest::newRow("1,000,000") << 1000000;
}

// The number of the last entry, in the table's font, fits between the cell's indent and as
// much room again before its grid line; the other columns keep their laid-out widths.
void TestTableView::numberColumnShowsTheLargestNumberWhole() {
    QFETCH(int, entries);
    // Puts the register straight into the document without a file, which keeps the row with a
    // million entries practical.
    InstallRegister(windows_->document, Entries(entries));
    main().ShowAllEntries();
    const int width = table()->columnWidth(TCurtableModel::Number);
    if (entries == 0) {
        QCOMPARE(width, 21);
    } else {
        // Row 0 is the title, so the last entry sits at row index entries, not entries - 1.
        const QString last = main().TableModel().index(entries, 0).data().toString();
        QCOMPARE(last, QString::number(entries));
        const int text = QFontMetrics(table()->font()).horizontalAdvance(last);
        // One indent on each side of the text plus 1 px for the grid line is the least that will
        // do.
        QVERIFY2(2 * TCellDelegate::kTextIndent + text + 1 <= width,
                 qPrintable(QStringLiteral("%1 px for %2 px of text").arg(width).arg(text)));
        QVERIFY(width >= 21);
        // Painted whole: no tooltip is needed for it.
        QStyleOptionViewItem option;
        // IsCut judges by the cell's rectangle and font, so the option gets the same ones the
        // table uses.
        option.rect = table()->visualRect(main().TableModel().index(entries, 0));
        option.font = table()->font();
        QVERIFY(!TCellDelegate::IsCut(option, main().TableModel().index(entries, 0)));
    }
    for (int column = 1; column < TCurtableModel::ColumnCount; ++column) {
        QCOMPARE(table()->columnWidth(column), kLaidOutWidths[column]);
    }
    // Nor is it dragged narrower than its numbers.
    if (entries > 0) {
        TTableColumns* columns = table()->findChild<TTableColumns*>();
        QVERIFY(columns);
        // Asks for far less than the numbers need, so the column must stop at its NumberWidth
        // instead of shrinking by the full 100.
        columns->Widen(TCurtableModel::Number, -100);
        QCOMPARE(table()->columnWidth(TCurtableModel::Number),
                 TTableColumns::NumberWidth(table()->font(), entries));
        // A smaller register gives the room back: the column narrowed as far as it went.
        InstallRegister(windows_->document, Entries(5));
        main().ShowAllEntries();
        QCOMPARE(table()->columnWidth(TCurtableModel::Number),
                 TTableColumns::NumberWidth(table()->font(), 5));
    }
}

// ---- whole values and column widths

void TestTableView::cutValueShowsWholeInATooltip() {
    OpenRegister(3);
    const QModelIndex address = main().TableModel().index(2, TCurtableModel::Address);
    const QModelIndex region = main().TableModel().index(2, TCurtableModel::Region);
    // The help event is sent directly, so the test need not hover and wait. It wants the same
    // point twice: in viewport and in screen coordinates.
    QHelpEvent overAddress(QEvent::ToolTip, table()->visualRect(address).center(),
                           table()->viewport()->mapToGlobal(table()->visualRect(address).center()));
    QApplication::sendEvent(table()->viewport(), &overAddress);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), kLongAddress);

    // The tooltip of the address is still up at this point, so this also proves that moving to a
    // value that fits, here 77, takes the old tooltip away.
    QHelpEvent overRegion(QEvent::ToolTip, table()->visualRect(region).center(),
                          table()->viewport()->mapToGlobal(table()->visualRect(region).center()));
    QApplication::sendEvent(table()->viewport(), &overRegion);
    QTRY_VERIFY(!QToolTip::isVisible());
}

// A border of the title row's cells is dragged; the same drag on an entry's row only moves
// the current cell. A double click on a border fits the column to what it shows.
void TestTableView::titleRowBordersWidenColumns() {
    OpenRegister(3);
    // The press must land on the border pixel itself; the 40 px move then adds exactly 40 to the
    // column.
    QPoint border = BorderOfTitleRow(TCurtableModel::Model);
    QTest::mousePress(table()->viewport(), Qt::LeftButton, {}, border);
    QTest::mouseMove(table()->viewport(), border + QPoint(40, 0));
    QTest::mouseRelease(table()->viewport(), Qt::LeftButton, {}, border + QPoint(40, 0));
    QCOMPARE(table()->columnWidth(TCurtableModel::Model), 64 + 40);
    // An invalid index has row -1: the drag made no cell current.
    QCOMPARE(table()->currentIndex().row(), -1);

    // Worked out only now, because widening Model by 40 has moved Color's border to 21 + 104 + 58
    // - 1 = 182.
    border = BorderOfTitleRow(TCurtableModel::Color);
    // The same x as the border but 10 px down in the first entry's row, so the row alone decides
    // whether the press widens.
    const QPoint onEntry(border.x(), table()->rowViewportPosition(1) + 10);
    QTest::mousePress(table()->viewport(), Qt::LeftButton, {}, onEntry);
    QTest::mouseMove(table()->viewport(), onEntry + QPoint(40, 0));
    QTest::mouseRelease(table()->viewport(), Qt::LeftButton, {}, onEntry + QPoint(40, 0));
    QCOMPARE(table()->columnWidth(TCurtableModel::Color), 58);
    QCOMPARE(table()->currentIndex().row(), 1);

    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {},
                       BorderOfTitleRow(TCurtableModel::Address));
    const int whole = QFontMetrics(table()->font()).horizontalAdvance(kLongAddress);
    // The fitted width is the text, an indent on each side and 1 px for the grid line, the same
    // sum as for the number column.
    QCOMPARE(table()->columnWidth(TCurtableModel::Address),
             2 * TCellDelegate::kTextIndent + whole + 1);
    QVERIFY(!windows_->Form3.isVisible());  // the double click edited nothing
}

void TestTableView::keysWidenTheCurrentColumn() {
    OpenRegister(3);
    auto* announcer = main().findChild<TAnnouncer*>(u"Announcer"_qs);
    QVERIFY(announcer);
    table()->setFocus();
    table()->setCurrentIndex(main().TableModel().index(1, TCurtableModel::Color));
    // One key press changes the width by 8 px, and the announcer speaks the new width: 58 + 8 =
    // 66.
    QTest::keyClick(table(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(table()->columnWidth(TCurtableModel::Color), 58 + 8);
    QCOMPARE(announcer->Text(), u"Ширина столбца Цвет: 66"_qs);
    // Two steps back from 66 pass the laid-out 58 and end at 50, so a column can be made narrower
    // than laid out.
    QTest::keyClick(table(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(table(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(table()->columnWidth(TCurtableModel::Color), 58 - 8);
    // Arrow keys normally move the current cell; with both modifiers held it must stay where it
    // was.
    QCOMPARE(table()->currentIndex(), main().TableModel().index(1, TCurtableModel::Color));
}

// ---- the window

void TestTableView::windowGrowsWithTheTableAndFindBar() {
    OpenRegister(3);
    // The window's size includes the menu bar, but the positions below are measured under it.
    // Adding its height keeps the expected numbers independent of the style.
    const int menuHeight = main().menuBar()->height();
    main().resize(760, menuHeight + 500);
    QTRY_COMPARE(main().size(), QSize(760, menuHeight + 500));
    const QRect status = StatusBar1(main())->geometry();
    QCOMPARE(status.height(), 20);
    QCOMPARE(status.width(), 760);
    // The table gets what the strip above and the status bar leave: 500 - 20 - 42 = 438 px.
    QCOMPARE(table()->geometry(), QRect(0, 42, 760, 500 - 20 - 42));
    QCOMPARE(Find<QWidget>(main(), u"ButtonPanel"_qs)->geometry(), QRect(4, 4, 266, 34));

    OpenFindBar(u"иванов2"_qs);
    QWidget* bar = Find<QWidget>(main(), u"FindBar"_qs);
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the edge where the
    // neighbour begins.
    QCOMPARE(bar->geometry().bottom() + 1, 500 - 20);
    QCOMPARE(bar->width(), 760);
    QCOMPARE(table()->geometry().bottom() + 1, bar->geometry().top());
    // Wider but lower than before, with the bar open, so both directions are checked for the bar
    // and the table together.
    main().resize(790, menuHeight + 450);
    QTRY_COMPARE(bar->width(), 790);
    QCOMPARE(bar->geometry().bottom() + 1, 450 - 20);
    QCOMPARE(table()->geometry().bottom() + 1, bar->geometry().top());
    // Escape in the find text closes the bar, and the table takes its room back.
    QTest::keyClick(Find<QLineEdit>(main(), u"FindText"_qs), Qt::Key_Escape);
    QCOMPARE(table()->geometry(), QRect(0, 42, 790, 450 - 20 - 42));

    // Never smaller than laid out.
    QCOMPARE(main().minimumSize(), QSize(648, menuHeight + 376));
}

// What the user left comes back at the next start; "Исходный вид" gives back the window and
// the columns as laid out, at this start and the next.
void TestTableView::viewIsKeptAndOriginalViewGivesTheLayoutBack() {
    OpenRegister(3);
    const int menuHeight = main().menuBar()->height();
    main().resize(760, menuHeight + 500);
    QTRY_COMPARE(main().size(), QSize(760, menuHeight + 500));
    // The action works on the current column, so a cell of Surname is made current first: 94 + 8 =
    // 102 must come back after the restart.
    table()->setCurrentIndex(main().TableModel().index(1, TCurtableModel::Surname));
    Action(main(), u"ActionWiderColumn"_qs)->trigger();
    QVERIFY(main().close());

    StartWindows();
    QCOMPARE(main().size(), QSize(760, menuHeight + 500));
    QCOMPARE(table()->geometry(), QRect(0, 42, 760, 500 - 20 - 42));
    for (int column = 0; column < TCurtableModel::ColumnCount; ++column) {
        QCOMPARE(table()->columnWidth(column),
                 kLaidOutWidths[column] + (column == TCurtableModel::Surname ? 8 : 0));
    }

    Action(main(), u"ActionOriginalView"_qs)->trigger();
    // Used right after the action and again after a restart. It checks without waiting, so the
    // window must have reached its size before the call.
    const auto laidOut = [this, menuHeight] {
        QCOMPARE(main().size(), QSize(648, menuHeight + 376));
        QCOMPARE(table()->geometry(), kTableRoom);
        QCOMPARE(StatusBar1(main())->geometry().width(), 648);
        for (int column = 0; column < TCurtableModel::ColumnCount; ++column) {
            QCOMPARE(table()->columnWidth(column), kLaidOutWidths[column]);
        }
        const QRect screen = main().screen()->availableGeometry();
        // One pixel of tolerance, because halving odd sizes rounds.
        QVERIFY(qAbs(main().frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(main().frameGeometry().center().y() - screen.center().y()) <= 1);
    };
    QTRY_COMPARE(main().size(), QSize(648, menuHeight + 376));
    laidOut();
    QCOMPARE(main().findChild<TAnnouncer*>(u"Announcer"_qs)->Text(),
             u"Исходный вид окна и столбцов"_qs);
    QVERIFY(main().close());

    // This start must show the laid-out view too, so the action has to replace the stored view and
    // not just the visible one.
    StartWindows();
    laidOut();
}

void TestTableView::maximisedWindowStaysMaximised() {
    main().showMaximized();
    QTRY_VERIFY(main().isMaximized());
    // The maximised state can be reported before the new size arrives, so the width is awaited
    // separately.
    QTRY_VERIFY(main().width() > 648);
    QTRY_COMPARE(table()->width(), main().width());
    QVERIFY(main().close());

    StartWindows();
    QTRY_VERIFY(main().isMaximized());
    // The action must also leave the maximised state, otherwise the width could not return to 648.
    Action(main(), u"ActionOriginalView"_qs)->trigger();
    QTRY_VERIFY(!main().isMaximized());
    QTRY_COMPARE(main().width(), 648);
}

// ---- the entry of the current row

enum class Gesture { Enter, KeypadEnter, DoubleClick };
Q_DECLARE_METATYPE(Gesture)

void TestTableView::enterOrDoubleClickEditsTheEntry_data() {
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<QString>("found");  // the find bar's text; none: the full table
    QTest::addColumn<int>("row");        // of the table, before the change
    QTest::addColumn<int>("number");     // the record number edited
    QTest::newRow("Enter, full table") << Gesture::Enter << QString() << 3 << 3;
    QTest::newRow("keypad Enter, full table") << Gesture::KeypadEnter << QString() << 5 << 5;
    QTest::newRow("double click, full table") << Gesture::DoubleClick << QString() << 2 << 2;
    // The result shows 1, 10, 11 and 12, so table row 2 is record 10. These rows would catch code
    // that takes the table row for the record number.
    QTest::newRow("Enter, find result") << Gesture::Enter << u"иванов1"_qs << 2 << 10;
    QTest::newRow("double click, find result") << Gesture::DoubleClick << u"иванов1"_qs << 1 << 1;
}

// The Edit window opens with the entry looked up and the focus in its first value; after the
// change the table shows what it showed, with the changed entry current.
void TestTableView::enterOrDoubleClickEditsTheEntry() {
    QFETCH(Gesture, gesture);
    QFETCH(QString, found);
    QFETCH(int, row);
    QFETCH(int, number);
    OpenTwelve(found);
    const QStringList shown = NumbersShown();
    table()->setFocus();
    table()->setCurrentIndex(main().TableModel().index(row, TCurtableModel::Color));
    switch (gesture) {
        case Gesture::Enter:
            QTest::keyClick(table(), Qt::Key_Return);
            break;
        case Gesture::KeypadEnter:
            // The keypad key has its own key code and modifier, so it is tested apart from Return.
            QTest::keyClick(table(), Qt::Key_Enter, Qt::KeypadModifier);
            break;
        case Gesture::DoubleClick:
            ClickCell(row, TCurtableModel::Color, true);
            break;
    }
    TEditWindow& edit = windows_->Form3;
    QTRY_VERIFY(edit.isVisible());
    QVERIFY(!main().isEnabled());
    // Edit9 holds the record number and Edit1 the model. The generated model carries the same
    // number, so both must agree on the entry.
    QCOMPARE(Find<QLineEdit>(edit, u"Edit9"_qs)->text(), QString::number(number));
    auto* model = Find<QLineEdit>(edit, u"Edit1"_qs);
    QCOMPARE(model->text(), QStringLiteral("ВАЗ-%1").arg(number));
    QTRY_COMPARE(QApplication::focusWidget(), model);
    // The value is selected whole, so typing replaces it.
    QCOMPARE(model->selectedText(), model->text());
    QVERIFY(dialogs().Boxes().empty());

    Type(model, u"ЗИЛ-130"_qs);
    QVERIFY(Find<QPushButton>(edit, u"Button1"_qs)->isEnabled());
    Find<QPushButton>(edit, u"Button1"_qs)->click();
    QCOMPARE(dialogs().Texts(), QStringList{u"Запись изменена"_qs});
    QTRY_VERIFY(!edit.isVisible());
    QVERIFY(main().isEnabled());
    // Records count from 1 and register entries from 0: record 10 is entry 9.
    QCOMPARE(EntryText(*windows_->document.Register(), number - 1).section(u'|', 0, 0),
             u"ЗИЛ-130"_qs);
    // The edit touches the model alone, so the surname still matches and the find result keeps the
    // same numbers.
    QCOMPARE(NumbersShown(), shown);
    QCOMPARE(Find<QWidget>(main(), u"FindBar"_qs)->isVisible(), !found.isEmpty());
    QCOMPARE(table()->currentIndex(), main().TableModel().index(row, TCurtableModel::Color));
    QTRY_COMPARE(QApplication::focusWidget(), table());
}

void TestTableView::deleteKeyAsksAndDeletesTheEntry_data() {
    QTest::addColumn<QString>("found");
    QTest::addColumn<int>("row");
    QTest::addColumn<TAnswer>("answer");
    QTest::addColumn<QStringList>("after");  // the numbers shown afterwards
    QTest::addColumn<int>("currentRow");
    const QStringList all{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs,  u"5"_qs,  u"6"_qs,
                          u"7"_qs, u"8"_qs, u"9"_qs, u"10"_qs, u"11"_qs, u"12"_qs};
    // Numbers are positions, so after a deletion the rest close up and it is the highest number,
    // 12, that vanishes, whichever entry was deleted.
    QStringList allButOne = all;
    allButOne.removeLast();
    const QStringList found{u"1"_qs, u"10"_qs, u"11"_qs, u"12"_qs};
    QTest::newRow("full table, Yes: the next entry takes its place")
        << QString() << 3 << TAnswer::Yes << allButOne << 3;
    QTest::newRow("full table, No: nothing changes") << QString() << 3 << TAnswer::No << all << 3;
    // Row 2 is record 10. Without it, former 11 and 12 become 10 and 11, and row 2 now shows the
    // former 11.
    QTest::newRow("find result, Yes: the result stays, less the entry")
        << u"иванов1"_qs << 2 << TAnswer::Yes << QStringList{u"1"_qs, u"10"_qs, u"11"_qs} << 2;
    // Deleting record 1 moves the other three down by one: 10, 11 and 12 become 9, 10 and 11.
    QTest::newRow("find result, the first entry, Yes")
        << u"иванов1"_qs << 1 << TAnswer::Yes << QStringList{u"9"_qs, u"10"_qs, u"11"_qs} << 1;
    QTest::newRow("find result, closed without an answer")
        << u"иванов1"_qs << 2 << TAnswer::None << found << 2;
}

// The question names the entry by its number, vehicle and owner.
void TestTableView::deleteKeyAsksAndDeletesTheEntry() {
    QFETCH(QString, found);
    QFETCH(int, row);
    QFETCH(TAnswer, answer);
    QFETCH(QStringList, after);
    QFETCH(int, currentRow);
    OpenTwelve(found);
    table()->setFocus();
    table()->setCurrentIndex(main().TableModel().index(row, TCurtableModel::Surname));
    // Read before the deletion, as the same row carries another entry afterwards.
    const int number = main().TableModel().index(row, 0).data().toInt();
    dialogs().QueueAnswer(answer);
    QTest::keyClick(table(), Qt::Key_Delete);
    QVERIFY(dialogs().AllAnswersUsed());
    QCOMPARE(dialogs().Boxes().size(), std::size_t{1});
    QCOMPARE(dialogs().Boxes()[0].kind, TBoxKind::Plain);
    QCOMPARE(dialogs().Boxes()[0].text,
             QStringLiteral("Удалить запись %1: ВАЗ-%1 А%1ВС, Иванов%1 Иван?").arg(number));
    const bool deleted = answer == TAnswer::Yes;
    QCOMPARE(windows_->document.Count(), deleted ? 11 : 12);
    QCOMPARE(windows_->document.Saved(), !deleted);
    // The panel counts the whole register even while a find result is shown; the bar's own label
    // counts the matches.
    QCOMPARE(main().PanelText(1), QStringLiteral("Записей: %1").arg(deleted ? 11 : 12));
    QCOMPARE(NumbersShown(), after);
    if (!found.isEmpty()) {
        QVERIFY(Find<QWidget>(main(), u"FindBar"_qs)->isVisible());
        QCOMPARE(Find<QLabel>(main(), u"FindCount"_qs)->text(),
                 QStringLiteral("Найдено: %1").arg(after.size()));
    }
    QCOMPARE(table()->currentIndex(),
             main().TableModel().index(currentRow, TCurtableModel::Surname));
    if (deleted) {
        QCOMPARE(main().findChild<TAnnouncer*>(u"Announcer"_qs)->Text(),
                 QStringLiteral("Запись %1 удалена").arg(number));
    }
    // On the title row the keys act on nothing.
    dialogs().Clear();
    // No answer is queued here: neither key may open a box or the Edit window.
    table()->setCurrentIndex(main().TableModel().index(0, TCurtableModel::Surname));
    QTest::keyClick(table(), Qt::Key_Delete);
    QTest::keyClick(table(), Qt::Key_Return);
    QVERIFY(dialogs().Boxes().empty());
    QVERIFY(!windows_->Form3.isVisible());
}

// Add, Edit, Undo and Redo leave their entry current and in view, far down a long table; a
// Sort the first entry.
void TestTableView::changesScrollTheirEntryIntoView() {
    OpenRegister(2000);
    Action(main(), u"ActionAdd"_qs)->trigger();
    FillFields(windows_->Form2, {u"Ока"_qs, u"Желтый"_qs, u"У123МН"_qs, u"50"_qs, u"2007"_qs,
                                 u"Объездов"_qs, u"Петр"_qs, u"Ул. Мира 1"_qs});
    Find<QPushButton>(windows_->Form2, u"Button1"_qs)->click();
    QTRY_VERIFY(main().isEnabled());
    // The title row and 2000 entries fill rows 0 to 2000, so the added entry is at row 2001.
    QCOMPARE(table()->currentIndex().row(), 2001);
    QVERIFY(RowInView(2001));

    table()->scrollToTop();
    table()->setCurrentIndex(main().TableModel().index(1500, 2));
    // Making a cell current scrolls to it, so the table goes back to the top to leave the current
    // row out of view.
    table()->scrollToTop();
    table()->setFocus();
    dialogs().QueueAnswer(TAnswer::Yes);
    QTest::keyClick(table(), Qt::Key_Delete);
    QCOMPARE(windows_->document.Count(), 2000);
    // Back to the top before the Undo and again before the Redo, so that each has to scroll by
    // itself.
    table()->scrollToTop();
    Action(main(), u"ActionUndo"_qs)->trigger();
    QCOMPARE(table()->currentIndex().row(), 1500);
    QVERIFY(RowInView(1500));
    table()->scrollToTop();
    Action(main(), u"ActionRedo"_qs)->trigger();
    // Redo deletes the entry once more, so row 1500 now holds the one that followed it.
    QCOMPARE(table()->currentIndex().row(), 1500);
    QVERIFY(RowInView(1500));
}

// An Edit and an Add tell the table which rows changed, so that it keeps where it is scrolled
// to and its current cell; a Delete and a Sort show every entry anew, the entry that took the
// deleted one's place current.
void TestTableView::changesOfOneEntryKeepTheTableAndTellWhatChanged() {
    OpenRegister(300);
    TCurtableModel& model = main().TableModel();
    // The spies are made after the register is opened, so the signals of loading are not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    table()->setCurrentIndex(model.index(150, 3));
    table()->scrollTo(model.index(150, 3), QAbstractItemView::PositionAtCenter);
    const int scrolled = table()->verticalScrollBar()->value();
    // At scroll position 0 the later check that the position is kept would prove nothing.
    QVERIFY(scrolled > 0);
    const auto cell = [&model](int row, int column) {
        return model.data(model.index(row, column)).toString();
    };

    TChange::TValues values{"VAZ", "b", "c", "d", "e", "f", "g", "h"};
    // Applied to the document directly, without the Edit window. The change counts entries from 0,
    // so 149 is table row 150.
    windows_->document.Apply(TChange::Edit(149, values));
    QCOMPARE(resets.size(), 0);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.front().at(0).toModelIndex(), model.index(150, 0));
    // The two indexes are the corners of the changed area: one row, from the number to the last
    // column.
    QCOMPARE(changed.front().at(1).toModelIndex(), model.index(150, 8));
    QCOMPARE(cell(150, 1), u"VAZ"_qs);
    QCOMPARE(table()->currentIndex(), model.index(150, 3));
    QCOMPARE(table()->verticalScrollBar()->value(), scrolled);

    windows_->document.Apply(TChange::Add(values));
    QCOMPARE(resets.size(), 0);
    QCOMPARE(inserted.size(), 1);
    // rowsInserted carries the parent, the first and the last row; both are 301, so exactly one
    // row was added, at the end.
    QCOMPARE(inserted.front().at(1).toInt(), 301);
    QCOMPARE(inserted.front().at(2).toInt(), 301);
    QCOMPARE(model.rowCount(), 302);
    // The current cell moves to the added entry but stays in column 3.
    QCOMPARE(table()->currentIndex(), model.index(301, 3));
    QCOMPARE(cell(301, 0), u"301"_qs);

    table()->setCurrentIndex(model.index(150, 3));
    table()->setFocus();
    dialogs().QueueAnswer(TAnswer::Yes);
    QTest::keyClick(table(), Qt::Key_Delete);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(model.rowCount(), 301);
    QCOMPARE(table()->currentIndex(), model.index(150, 3));
    QCOMPARE(cell(150, 0), u"150"_qs);
    // Row 150 held the edited VAZ entry. Once it is deleted, the generated entry 151 moves up and
    // is numbered 150, but its model still says ВАЗ-151.
    QCOMPARE(cell(150, 1), u"ВАЗ-151"_qs);

    windows_->document.Apply(TChange::Sort(TSortKey::Model));
    QCOMPARE(resets.size(), 2);
    // The title row and 300 entries: 300 opened, one added, one deleted.
    QCOMPARE(model.rowCount(), 301);
}

QTEST_MAIN(TestTableView)
#include "tst_tableview.moc"
