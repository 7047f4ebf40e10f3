/*
 * Paints a table cell by hand: background, text, then the focus frame, each over the one before.
 * Colours and font come from the style option, so the cell follows the view's palette.
 */
#include "ui/CellDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

void TCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorGroup group =
        option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    // Paired with the restore at the end, so that this cell's clip, pen and font do not carry over
    // to the next.
    painter->save();
    painter->setClipRect(option.rect);
    if (selected) {
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    }
    painter->setPen(
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(option.font);
    // Only the left edge moves: a cell from x = 100 starts its text at 102 and keeps its right
    // border.
    painter->drawText(option.rect.adjusted(kTextIndent, 0, 0, 0),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        DrawFocus(painter, option, group);
    }
    painter->restore();
}

// The current cell of a table that has the focus, which need not be selected: the frame
// shows a keyboard user where the arrow keys start.
void TCellDelegate::DrawFocus(QPainter* painter, const QStyleOptionViewItem& option,
                              QPalette::ColorGroup group) {
    QStyleOptionFocusRect focus;
    // Copies just the common base part, such as state and rectangle, since the two option types
    // differ beyond it.
    focus.QStyleOption::operator=(option);
    focus.backgroundColor = option.palette.color(
        group,
        option.state.testFlag(QStyle::State_Selected) ? QPalette::Highlight : QPalette::Base);
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
}
