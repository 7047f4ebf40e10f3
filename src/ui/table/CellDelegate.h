#pragma once

#include <QStyledItemDelegate>

// Draws a cell of the main table as a text grid does: the text two pixels from the left
// edge, cut at the cell's border, never shortened with an ellipsis. The titles in row 0 keep
// as much room on the right; a title too wide for its column at the table's font, such as
// "Регион", is drawn a size smaller. The current cell carries the style's focus frame while
// the table has the focus. A cell whose text does not fit shows the whole of it in a tooltip.
class TCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kTextIndent = 2;

    // The font that draws the title legibly in a cell of the given width, with
    // kTextIndent pixels to spare on either side where a smaller size allows it.
    static QFont TitleFont(const QFont& cellFont, const QString& title, int cellWidth);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Whether the cell's text is drawn cut at the cell's border.
    static bool IsCut(const QStyleOptionViewItem& option, const QModelIndex& index);

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    static QFont FontOf(const QStyleOptionViewItem& option, const QModelIndex& index,
                        const QString& text);
    static void DrawFocus(QPainter* painter, const QStyleOptionViewItem& option,
                          QPalette::ColorGroup group);
};
