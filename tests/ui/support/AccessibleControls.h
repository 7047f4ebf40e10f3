#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

// A window's controls as a screen reader meets them, for the tests of every window: each
// control that takes the focus, what it is called and what role it has.
struct THeardControl {
    QString control;  // class and object name, for the messages of a failing test
    QAccessible::Role role;
    QString name;
    QString description;
};

// The controls of the window that can take the focus and are shown with it.
std::vector<THeardControl> ReachableControls(QWidget* window);

// What a screen reader user would miss in the window, one line each: a control without a
// name; a role other than the one a screen reader expects for its kind (a check box, a combo
// box, a table...); a combo box that does not tell its choice (not a TChoiceBox); a disabled
// button that does not say why. Empty when every control is heard as it should be.
QStringList UnheardControls(QWidget* window);
