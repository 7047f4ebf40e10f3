/*
 * Sets the column widths of a table and lets the user drag or double-click column borders in its
 * first row, by filtering the mouse events of the table's viewport. Width changes pass through
 * SetWidth, which raises them to the column's minimum. For the record numbers that minimum depends
 * on the largest number in the model, so the width asked for is kept apart in numberWidth_ and
 * applied anew after each model reset.
 */
#include "ui/table/TableColumns.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <algorithm>

#include "ui/table/CellDelegate.h"

namespace {

// How near a border the pointer takes it, on either side.
constexpr int kBorderReach = 3;

// The cell's text starts kTextIndent pixels in and keeps as much room on the right; its right
// pixel is the grid line.
int CellWidthFor(int textWidth) {
    return TCellDelegate::kTextIndent + textWidth + TCellDelegate::kTextIndent + 1;
}

}  // namespace

// The table must already have its model: the reset signal is connected here, and Reset reads the
// largest number from it. The table owns this object as its parent.
TTableColumns::TTableColumns(QTableView& table)
    : QObject(&table), table_(table), viewport_(table.viewport()) {
    // Without tracking, moves arrive only while a button is down, and the cursor could not change
    // over a border.
    viewport_->setMouseTracking(true);
    viewport_->installEventFilter(this);
    connect(table_.model(), &QAbstractItemModel::modelReset, this, &TTableColumns::FitNumbers);
    Reset();
}

int TTableColumns::NumberWidth(const QFont& font, std::int32_t largest) {
    const QFontMetrics metrics(font);
    int widestDigit = 0;
    // Digits may differ in width, so each place is given the widest: if that is 7 pixels, 1234
    // needs 4 * 7 = 28 for its text.
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        widestDigit = std::max(widestDigit, metrics.horizontalAdvance(QChar(digit)));
    }
    // An empty register still gets room for one digit.
    const auto digits = static_cast<int>(QString::number(std::max(largest, 1)).size());
    return CellWidthFor(digits * widestDigit);
}

void TTableColumns::Reset() {
    numberWidth_ = kLaidOutWidths[0];
    for (int column = 0; column < TCurtableModel::ColumnCount; ++column) {
        SetWidth(column, kLaidOutWidths[static_cast<std::size_t>(column)]);
    }
}

void TTableColumns::Restore(const std::vector<int>& widths) {
    if (widths.size() != kLaidOutWidths.size()) {
        return;
    }
    numberWidth_ = std::max(widths[0], kNarrowest);
    for (int column = 0; column < TCurtableModel::ColumnCount; ++column) {
        SetWidth(column, widths[static_cast<std::size_t>(column)]);
    }
}

std::vector<int> TTableColumns::Widths() const {
    std::vector<int> widths;
    for (int column = 0; column < TCurtableModel::ColumnCount; ++column) {
        // Saves the width asked for, not the one the largest number forced, so Restore brings back
        // the user's choice.
        widths.push_back(column == TCurtableModel::Number ? numberWidth_
                                                          : table_.columnWidth(column));
    }
    return widths;
}

// The step is added to the width on screen and the sum held at kNarrowest: 64 with a step of -60
// gives 8, not 4.
void TTableColumns::Widen(int column, int step) {
    if (column < 0 || column >= TCurtableModel::ColumnCount) {
        return;
    }
    // The record numbers keep what the user asked for, so that a smaller register gives the
    // room back.
    const int requested = std::max(table_.columnWidth(column) + step, kNarrowest);
    if (column == TCurtableModel::Number) {
        numberWidth_ = requested;
    }
    SetWidth(column, requested);
}

void TTableColumns::FitNumbers() {
    // With 21 asked for and 30 needed the column becomes 30; after a reset to a smaller register
    // it returns to 21.
    SetWidth(TCurtableModel::Number, numberWidth_);
}

// The record numbers are never cut, whatever the user chose.
int TTableColumns::Narrowest(int column) const {
    if (column != TCurtableModel::Number) {
        return kNarrowest;
    }
    // The cast is unchecked: the table must show a TCurtableModel directly, not through a proxy.
    const auto* model = static_cast<const TCurtableModel*>(table_.model());
    return NumberWidth(table_.font(), model->LargestNumber());
}

void TTableColumns::SetWidth(int column, int width) {
    table_.setColumnWidth(column, std::max(width, Narrowest(column)));
}

int TTableColumns::BorderAt(QPoint point) const {
    if (table_.rowAt(point.y()) != 0) {
        return -1;
    }
    const int column = table_.columnAt(point.x());
    if (column < 0) {
        // Just past the last column's right border.
        const int last = TCurtableModel::ColumnCount - 1;
        const int right = table_.columnViewportPosition(last) + table_.columnWidth(last);
        return point.x() - right < kBorderReach ? last : -1;
    }
    const int left = table_.columnViewportPosition(column);
    const int right = left + table_.columnWidth(column);
    // For a column from 100 to 150, x of 147 to 149 takes its own right border, and 150 to 152, in
    // the next column, takes the same one through the test below.
    if (right - point.x() <= kBorderReach) {
        return column;
    }
    // The first column's left edge is no border that can be dragged.
    if (point.x() - left < kBorderReach && column > 0) {
        return column - 1;
    }
    return -1;
}

// What the rows in view show of the column, whole; the record numbers never less.
int TTableColumns::FittingWidth(int column) const {
    const QFontMetrics metrics(table_.font());
    const int firstRow = std::max(table_.rowAt(0), 0);
    int lastRow = table_.rowAt(viewport_->height() - 1);
    // The rows end above the bottom of the view, so the last one counts; with no rows the loop
    // does not run.
    if (lastRow < 0) {
        lastRow = table_.model()->rowCount() - 1;
    }
    int widest = 0;
    for (int row = firstRow; row <= lastRow; ++row) {
        const QString text = table_.model()->index(row, column).data().toString();
        widest = std::max(widest, metrics.horizontalAdvance(text));
    }
    return std::max(CellWidthFor(widest), Narrowest(column));
}

// Returning true keeps the event from the table, so a press on a border does not also act on the
// cell beneath; false passes it on.
bool TTableColumns::eventFilter(QObject* watched, QEvent* event) {
    if (watched != viewport_) {
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            return Press(static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove:
            return Move(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            if (dragged_ < 0) {
                return false;
            }
            dragged_ = -1;
            return true;
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int column = BorderAt(mouse->position().toPoint());
            if (mouse->button() != Qt::LeftButton || column < 0) {
                return false;
            }
            const int width = FittingWidth(column);
            // Going through Widen with the difference also records the fitted width in
            // numberWidth_ for the record numbers.
            Widen(column, width - table_.columnWidth(column));
            return true;
        }
        case QEvent::Leave:
            if (dragged_ < 0) {
                viewport_->unsetCursor();
            }
            return false;
        default:
            return false;
    }
}

bool TTableColumns::Press(QMouseEvent* event) {
    const int column = BorderAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || column < 0) {
        return false;
    }
    dragged_ = column;
    dragStartX_ = event->position().toPoint().x();
    dragStartWidth_ = table_.columnWidth(column);
    return true;
}

bool TTableColumns::Move(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (dragged_ < 0) {
        if (BorderAt(point) >= 0) {
            viewport_->setCursor(Qt::SplitHCursor);
        } else {
            viewport_->unsetCursor();
        }
        return false;
    }
    // The target is measured from the press, not from the last move: start width 64, pointer 10 to
    // the right, column now 70 gives a step of 4 and a width of 74. After the minimum has stopped
    // the column, the border therefore meets the pointer again on the way back.
    Widen(dragged_, dragStartWidth_ + point.x() - dragStartX_ - table_.columnWidth(dragged_));
    return true;
}
