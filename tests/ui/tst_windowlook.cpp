// The windows drawn whole: group frames around their controls, the table's scroll bar
// above the status bar, the status panels side by side, a disabled main window greyed
// throughout and column titles with room to spare. Rules on geometry and colours, no
// comparison with stored pictures.
#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOptionGroupBox>
#include <QTableView>
#include <QtTest>
#include <algorithm>
#include <memory>

#include "support/Documents.h"
#include "support/Find.h"
#include "support/ProgramWindows.h"
#include "support/RegisterText.h"
#include "support/ToolTesting.h"
#include "ui/common/ProgramFont.h"
#include "ui/table/CellDelegate.h"
#include "ui/table/CurtableModel.h"

namespace {

constexpr int kEntries = 30;  // more than the table shows at once

std::unique_ptr<Torvel> ThirtyEntries() {
    auto base = std::make_unique<Torvel>();
    for (int n = 1; n <= kEntries; ++n) {
        base->Add(W(u"ВАЗ-21%1"_qs.arg(n)), W(u"Белый"_qs), W(u"А%1ВС"_qs.arg(n)), W(u"77"_qs),
                  W(u"2008"_qs), W(u"Иванов"_qs), W(u"Иван"_qs),
                  W(u"Г. Подольск, Ул. Кирова, Д. %1, Кв. 12"_qs.arg(n)));
    }
    return base;
}

struct GroupParts {
    QRect frame;
    QRect inside;   // what the frame encloses, clear of its lines
    QRect caption;  // empty for an untitled group
};

// Where the group's style puts its frame and caption, asked as the group asks when it
// paints itself.
GroupParts PartsOf(const QGroupBox* group) {
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.lineWidth = 1;
    option.textAlignment = group->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame;
    if (!group->title().isEmpty()) {
        option.subControls |= QStyle::SC_GroupBoxLabel;
    }
    const QStyle* style = group->style();
    GroupParts parts;
    parts.frame =
        style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, group);
    parts.inside =
        style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, group);
    if (!group->title().isEmpty()) {
        parts.caption =
            style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    }
    return parts;
}

bool IsControl(const QWidget* widget) {
    return qobject_cast<const QLabel*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QAbstractButton*>(widget);
}

// A widget's rectangle in the coordinates of another widget of the same window.
QRect RectIn(const QWidget* widget, const QWidget* within) {
    const QWidget* window = widget->window();
    return QRect(within->mapFrom(window, widget->mapTo(window, QPoint(0, 0))), widget->size());
}

// The least grey value inside the rectangle: the ink of whatever text is drawn there.
int DarkestIn(const QImage& image, QRect area) {
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
        }
    }
    return darkest;
}

}  // namespace

class WindowLookTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseProgramFont(); }
    void init();
    void cleanup();

    void groupFramesEncloseTheirControls_data();
    void groupFramesEncloseTheirControls();
    void scrollBarLiesWholeAboveTheStatusBar();
    void statusPanelsSitSideBySideAtTheirWidths();
    void disabledMainWindowGreysTheTableToo();
    void columnTitlesHaveRoomAndALegibleNumberSign();

private:
    void ShowMainWindow();
    QRect TitleCell(int column) const;

    std::unique_ptr<ProgramWindows> windows_;
};

void WindowLookTest::init() {
    windows_ = std::make_unique<ProgramWindows>();
}

void WindowLookTest::cleanup() {
    windows_.reset();
    QTRY_COMPARE(QApplication::topLevelWidgets().size(), 0);
}

void WindowLookTest::ShowMainWindow() {
    InstallRegister(windows_->document, ThirtyEntries());
    windows_->Form1.ShowAllEntries();
    windows_->Form1.ShowCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&windows_->Form1));
}

// The inside of a title cell, in the main window's coordinates, clear of the grid lines.
QRect WindowLookTest::TitleCell(int column) const {
    const QTableView* table = Curtable(windows_->Form1);
    const QRect cell = table->visualRect(table->model()->index(0, column));
    return QRect(table->viewport()->mapTo(&windows_->Form1, cell.topLeft()), cell.size())
        .adjusted(1, 1, -2, -2);
}

void WindowLookTest::groupFramesEncloseTheirControls_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("groups");
    QTest::newRow("Add") << u"Form2"_qs << 3;
    QTest::newRow("Edit") << u"Form3"_qs << 4;
    QTest::newRow("Search") << u"Form4"_qs << 3;
    QTest::newRow("Sort") << u"Form5"_qs << 2;
}

// Every control that lies over a group, its own or (in the Sort window) the window's, lies
// inside the group's frame, clear of the frame's lines and of its caption; a caption sits
// in the frame's top line.
void WindowLookTest::groupFramesEncloseTheirControls() {
    QFETCH(QString, window);
    QFETCH(int, groups);
    auto* tool = static_cast<TToolWindow*>(windows_->Window(window));
    InstallRegister(windows_->document, std::make_unique<Torvel>());
    tool->OpenTool();
    QVERIFY(QTest::qWaitForWindowExposed(tool));

    const QList<QGroupBox*> boxes = tool->findChildren<QGroupBox*>();
    QCOMPARE(boxes.size(), groups);
    const QList<QWidget*> widgets = tool->findChildren<QWidget*>();
    for (const QGroupBox* group : boxes) {
        const GroupParts parts = PartsOf(group);
        const QRect inside = parts.inside;
        QVERIFY2(parts.frame.adjusted(1, 1, -1, -1).contains(inside),
                 qPrintable(group->objectName()));
        if (group->title().isEmpty()) {
            QCOMPARE(parts.frame, group->rect());
        } else {
            QVERIFY2(parts.caption.top() < parts.frame.top() &&
                         parts.frame.top() < parts.caption.bottom(),
                     qPrintable(group->objectName()));
        }
        int enclosed = 0;
        for (const QWidget* widget : widgets) {
            const QRect place = RectIn(widget, group);
            if (!IsControl(widget) || !group->rect().intersects(place)) {
                continue;
            }
            ++enclosed;
            const QString what = group->objectName() + u' ' + widget->objectName();
            QVERIFY2(inside.contains(place), qPrintable(what));
            QVERIFY2(!parts.caption.intersects(place), qPrintable(what));
        }
        QVERIFY2(enclosed >= 2, qPrintable(group->objectName()));
    }
    tool->close();
}

void WindowLookTest::scrollBarLiesWholeAboveTheStatusBar() {
    ShowMainWindow();
    const TMainWindow& form = windows_->Form1;
    const QScrollBar* bar = Curtable(form)->horizontalScrollBar();
    QVERIFY(bar->isVisible());
    const QRect barPlace = RectIn(bar, &form);
    QVERIFY(RectIn(Curtable(form), &form).contains(barPlace));
    QVERIFY(Curtable(form)->parentWidget()->rect().contains(Curtable(form)->geometry()));
    QVERIFY(barPlace.bottom() < StatusBar1(form)->geometry().top());
    QCOMPARE(Curtable(form)->geometry().bottom() + 1, Curtable(form)->parentWidget()->height());
}

void WindowLookTest::statusPanelsSitSideBySideAtTheirWidths() {
    ShowMainWindow();
    const QStatusBar* bar = StatusBar1(windows_->Form1);
    const int widths[] = {200, 100, 230, bar->width() - 530};
    int left = 0;
    for (int panel = 0; panel < 4; ++panel) {
        const auto* label = bar->findChild<QLabel*>(u"Panel%1"_qs.arg(panel));
        QVERIFY(label);
        QCOMPARE(RectIn(label, bar), QRect(left, 0, widths[panel], bar->height()));
        QCOMPARE(label->frameShadow(), QFrame::Sunken);
        QVERIFY(label->frameWidth() > 0);
        left += widths[panel];
    }
    QCOMPARE(left, bar->width());
}

// While a tool window is open the main window is disabled; the table's text turns as grey
// as the status texts, not left black among greyed menus and panels.
void WindowLookTest::disabledMainWindowGreysTheTableToo() {
    ShowMainWindow();
    TMainWindow& form = windows_->Form1;
    const QRect title = TitleCell(TCurtableModel::Model);
    const auto* panel = StatusBar1(form)->findChild<QLabel*>(u"Panel1"_qs);
    const QRect count = RectIn(panel, &form).adjusted(2, 2, -2, -2);

    const QImage enabled = form.grab().toImage();
    const int inkEnabled = DarkestIn(enabled, title);
    QVERIFY(inkEnabled < 96);
    QCOMPARE(inkEnabled, DarkestIn(enabled, count));

    form.SetMainEnabled(false);
    const QImage disabled = form.grab().toImage();
    const int inkDisabled = DarkestIn(disabled, title);
    QVERIFY(inkDisabled > inkEnabled + 32);
    QVERIFY(qAbs(inkDisabled - DarkestIn(disabled, count)) <= 16);
}

// A title keeps two pixels free on either side of it within its cell, whose right pixel
// is the grid line, and the number sign is drawn wider than a bare "N".
void WindowLookTest::columnTitlesHaveRoomAndALegibleNumberSign() {
    const QTableView* table = Curtable(windows_->Form1);
    for (int column = 0; column < TCurtableModel::ColumnCount; ++column) {
        const QString title = TCurtableModel::Title(column);
        const int cellWidth = table->columnWidth(column) - 1;
        const QFont font = TCellDelegate::TitleFont(table->font(), title, cellWidth);
        const QFontMetrics metrics(font);
        QVERIFY2(TCellDelegate::kTextIndent + metrics.horizontalAdvance(title) + 2 <= cellWidth,
                 qPrintable(title));
        QVERIFY2(QFontInfo(font).pixelSize() >= QFontInfo(table->font()).pixelSize() - 1,
                 qPrintable(title));
    }
    const QString sign = TCurtableModel::Title(TCurtableModel::Number);
    const QFontMetrics metrics(TCellDelegate::TitleFont(table->font(), sign, 20));
    QVERIFY(metrics.inFont(sign.front()));
    QVERIFY(metrics.horizontalAdvance(sign) > metrics.horizontalAdvance(u'N'));
}

QTEST_MAIN(WindowLookTest)
#include "tst_windowlook.moc"
