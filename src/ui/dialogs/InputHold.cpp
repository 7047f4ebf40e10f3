/*
 * Filters events at the application object, which sees them before their receivers do. The
 * constructor and destructor bound the hold, and the listed types are swallowed by returning true
 * while the rest, such as paints and timers, pass on.
 */
#include "ui/dialogs/InputHold.h"

#include <QCoreApplication>
#include <QEvent>

TInputHold::TInputHold() {
    QCoreApplication::instance()->installEventFilter(this);
}

TInputHold::~TInputHold() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool TInputHold::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Close:
            // A close event starts out accepted; without ignore() the window would close although
            // the event never reached it.
            event->ignore();
            return true;
        default:
            return QObject::eventFilter(watched, event);
    }
}
