#include "ui/table/CellDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {

constexpr char16_t kNumberSign = u'\u2116';
constexpr int kSmallestTitlePixels = 8;

// Tahoma draws the number sign at small sizes no wider than a bare "N" with a tick, which
// reads as N'; such a sign comes from a family that draws it whole.
QFont WithLegibleNumberSign(QFont font, const QString& title) {
    const QFontMetrics metrics(font);
    if (title.contains(kNumberSign) &&
        metrics.horizontalAdvance(kNumberSign) <= metrics.horizontalAdvance(u'N')) {
        font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    }
    return font;
}

// Which of the three colour sets a cell is drawn in: a disabled table greys its text like
// every other control of a disabled window.
QPalette::ColorGroup ColorGroupOf(const QStyleOptionViewItem& option) {
    if (!option.state.testFlag(QStyle::State_Enabled)) {
        return QPalette::Disabled;
    }
    return option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
}

}  // namespace

QFont TCellDelegate::TitleFont(const QFont& cellFont, const QString& title, int cellWidth) {
    QFont font = WithLegibleNumberSign(cellFont, title);
    int pixels = QFontInfo(font).pixelSize();
    while (pixels > kSmallestTitlePixels &&
           QFontMetrics(font).horizontalAdvance(title) + 2 * kTextIndent > cellWidth) {
        font.setPixelSize(--pixels);
    }
    return font;
}

void TCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorGroup group = ColorGroupOf(option);
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->save();
    painter->setClipRect(option.rect);
    if (selected) {
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    }
    painter->setPen(
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setFont(FontOf(option, index, text));
    painter->drawText(option.rect.adjusted(kTextIndent, 0, 0, 0),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        DrawFocus(painter, option, group);
    }
    painter->restore();
}

QFont TCellDelegate::FontOf(const QStyleOptionViewItem& option, const QModelIndex& index,
                            const QString& text) {
    return index.row() == 0 ? TitleFont(option.font, text, option.rect.width()) : option.font;
}

bool TCellDelegate::IsCut(const QStyleOptionViewItem& option, const QModelIndex& index) {
    const QString text = index.data(Qt::DisplayRole).toString();
    const int room = option.rect.width() - kTextIndent;
    return QFontMetrics(FontOf(option, index, text)).horizontalAdvance(text) > room;
}

// The whole value of a cut cell; nothing over a cell that shows its text whole.
bool TCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                              const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    if (!index.isValid() || !IsCut(option, index)) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(),
                       option.rect);
    return true;
}

// The current cell of a table that has the focus, which need not be selected: the frame
// shows a keyboard user where the arrow keys start.
void TCellDelegate::DrawFocus(QPainter* painter, const QStyleOptionViewItem& option,
                              QPalette::ColorGroup group) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(option);
    focus.backgroundColor = option.palette.color(
        group,
        option.state.testFlag(QStyle::State_Selected) ? QPalette::Highlight : QPalette::Base);
    const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
}
