/*
 * Overrides a few answers of the base style and passes the other requests on to it: the small icon
 * size, the text drawn for menu items, and whether access keys are underlined. The event filter
 * follows the Alt key and keeps its state in altHeld_, which styleHint reads when the widgets
 * repaint. KeyText and drawControl share one helper for the order of modifiers, so a key reads the
 * same in both.
 */
#include "ui/main/MenuIconStyle.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QStyleOptionMenuItem>
#include <QWidget>

namespace {

// How the toolkit and the program write Ctrl and Shift held together.
const QString kToolkitOrder = QStringLiteral("Ctrl+Shift+");
const QString kProgramOrder = QStringLiteral("Shift+Ctrl+");

QString InProgramOrder(QString key) {
    // Only a leading pair is swapped: "Ctrl+Shift+P" becomes "Shift+Ctrl+P", while "Ctrl+P" and an
    // empty text come back unchanged.
    if (key.startsWith(kToolkitOrder)) {
        key.replace(0, kToolkitOrder.size(), kProgramOrder);
    }
    return key;
}

}  // namespace

QString TMenuIconStyle::KeyText(const QKeySequence& key) {
    return InProgramOrder(key.toString(QKeySequence::NativeText));
}

int TMenuIconStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                const QWidget* widget) const {
    if (metric == PM_SmallIconSize) {
        return kPictureSize;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void TMenuIconStyle::drawControl(ControlElement element, const QStyleOption* option,
                                 QPainter* painter, const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Stays -1 when the option is no menu item or the item has no key beside it; both are drawn as
    // they are.
    const qsizetype tab = item ? item->text.indexOf(u'\t') : -1;
    if (element != CE_MenuItem || tab < 0) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The menu writes the item as its caption, a tab and the key.
    QStyleOptionMenuItem shown = *item;
    shown.text = item->text.left(tab + 1) + InProgramOrder(item->text.mid(tab + 1));
    QProxyStyle::drawControl(element, &shown, painter, widget);
}

int TMenuIconStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returnData) const {
    if (hint == SH_UnderlineShortcut) {
        return altHeld_ ? 1 : 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

// A release of Alt can be missed (the window lost the keyboard meanwhile); any key without
// Alt, and the program losing the keyboard, end the underlines too.
bool TMenuIconStyle::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            const bool alt = key->key() == Qt::Key_Alt;
            // Alt's own events count by press or release, those of other keys by their modifier
            // flag.
            ShowAccessKeys(alt ? event->type() == QEvent::KeyPress
                               : key->modifiers().testFlag(Qt::AltModifier));
            break;
        }
        case QEvent::ApplicationDeactivate:
            ShowAccessKeys(false);
            break;
        default:
            break;
    }
    return QProxyStyle::eventFilter(watched, event);
}

void TMenuIconStyle::ShowAccessKeys(bool show) {
    // A held key repeats its press events; leaving here spares a repaint for each.
    if (show == altHeld_) {
        return;
    }
    altHeld_ = show;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->style() == this && widget->isVisible()) {
            widget->update();
        }
    }
}
