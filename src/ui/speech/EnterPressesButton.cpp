#include "ui/speech/EnterPressesButton.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

void TEnterPressesButton::InstallOn(QWidget* window) {
    window->installEventFilter(new TEnterPressesButton(window));
}

// A button lets Enter pass up to its window unless it is a default button, so the key
// arrives here only when nothing in the window has used it.
bool TEnterPressesButton::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Holding Enter down must not press the button over and over.
    if (!enter || key->isAutoRepeat() ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    QWidget* focus = static_cast<QWidget*>(watched)->focusWidget();
    QAbstractButton* button = qobject_cast<QPushButton*>(focus);
    if (!button) {
        button = qobject_cast<QToolButton*>(focus);
    }
    if (!button || !button->isEnabled()) {
        return false;
    }
    button->click();
    event->accept();
    return true;
}
