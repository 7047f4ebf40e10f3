#pragma once

#include <QStyledItemDelegate>

// Draws a cell of the main table as a text grid does: the text two pixels from the left
// edge, cut at the cell's border, never shortened with an ellipsis. Narrow columns such as
// "Регион" keep their whole title this way. The current cell carries the style's focus
// frame while the table has the focus.
class TCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kTextIndent = 2;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    static void DrawFocus(QPainter* painter, const QStyleOptionViewItem& option,
                          QPalette::ColorGroup group);
};
