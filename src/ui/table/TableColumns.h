#pragma once

#include <QObject>
#include <QPoint>
#include <array>
#include <cstdint>
#include <vector>

#include "ui/table/CurtableModel.h"

class QFont;
class QMouseEvent;
class QTableView;
class QWidget;

// The widths of the main table's columns: as laid out at first, the record numbers always
// whole, and what the user sets by dragging a border of the title row's cells (a double click
// on a border fits the column to what it shows).
class TTableColumns : public QObject {
    Q_OBJECT

public:
    static constexpr std::array<int, TCurtableModel::ColumnCount> kLaidOutWidths{21, 64, 58, 45, 37,
                                                                                 50, 94, 81, 186};
    // No column is dragged narrower than this.
    static constexpr int kNarrowest = 8;

    // Follows the table's model: the record number column widens as the register grows.
    explicit TTableColumns(QTableView& table);

    // The width that shows every record number up to `largest` whole in the table's font:
    // the text between the cell's indent and as much room on the right, and the grid line.
    static int NumberWidth(const QFont& font, std::int32_t largest);

    // The widths as laid out, the record numbers still whole.
    void Reset();
    // The user's widths, as Widths() gave them; a list that does not fit is passed over.
    void Restore(const std::vector<int>& widths);
    std::vector<int> Widths() const;

    // Widens the column, or narrows it with a negative step, as a drag of its border does.
    void Widen(int column, int step);

    // Widens the record number column when the register has grown past what it shows whole.
    void FitNumbers();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int Narrowest(int column) const;
    void SetWidth(int column, int width);
    // The column whose right border lies under the point of the title row; -1 elsewhere.
    int BorderAt(QPoint point) const;
    int FittingWidth(int column) const;
    bool Press(QMouseEvent* event);
    bool Move(QMouseEvent* event);

    QTableView& table_;
    // Kept apart: it reports its own end while the table is being destroyed.
    QWidget* viewport_;
    // What the user chose for the record numbers; the column is wider while they need it.
    int numberWidth_ = kLaidOutWidths[0];
    int dragged_ = -1;  // the column whose border is being dragged
    int dragStartX_ = 0;
    int dragStartWidth_ = 0;
};
