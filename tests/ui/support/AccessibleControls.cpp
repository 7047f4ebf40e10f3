/*
 * Finds the widgets of a window that can take the focus and asks Qt's accessibility layer what a
 * screen reader would be told about them. Both public functions start from the same filter, so
 * they cover the same widgets in the same order: one returns the role, name and description as
 * they are, the other holds them against the rules for the widget's kind and returns the failures
 * as text. Nothing is kept between calls.
 */
#include "support/AccessibleControls.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>
#include <optional>

#include "ui/speech/ChoiceBox.h"

namespace {

// A widget may have no accessible interface; that reads as empty text, so it is reported as
// nameless instead of crashing the test.
QString Text(QAccessibleInterface* face, QAccessible::Text kind) {
    return face ? face->text(kind) : QString();
}

// The roles a screen reader expects of a control of this kind; none for kinds it has no
// rule for.
std::optional<QList<QAccessible::Role>> ExpectedRoles(const QWidget* w) {
    using R = QAccessible::Role;
    if (qobject_cast<const QCheckBox*>(w)) {
        return QList<R>{R::CheckBox};
    }
    if (qobject_cast<const QRadioButton*>(w)) {
        return QList<R>{R::RadioButton};
    }
    // Has to stand before the plain button case: a checkable QPushButton would match that one too
    // and be held to the button roles.
    if (const auto* button = qobject_cast<const QAbstractButton*>(w);
        button && button->isCheckable() &&
        (qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w))) {
        return QList<R>{R::CheckBox};  // a toggle: pressed or not
    }
    if (qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w)) {
        return QList<R>{R::Button, R::ButtonMenu, R::ButtonDropDown};
    }
    if (qobject_cast<const QComboBox*>(w)) {
        return QList<R>{R::ComboBox};
    }
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w)) {
        return QList<R>{R::EditableText, R::StaticText};
    }
    if (qobject_cast<const QAbstractSpinBox*>(w)) {
        return QList<R>{R::SpinBox};
    }
    if (qobject_cast<const QTableView*>(w)) {
        return QList<R>{R::Table};
    }
    if (qobject_cast<const QTreeView*>(w)) {
        return QList<R>{R::Tree, R::TreeItem};
    }
    if (qobject_cast<const QListView*>(w)) {
        return QList<R>{R::List};
    }
    if (qobject_cast<const QTabBar*>(w)) {
        return QList<R>{R::PageTabList};
    }
    // Not the same as an empty list, which would fail whatever role the widget has.
    return std::nullopt;
}

QString Described(const QWidget* w) {
    return QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
}

// The checks are independent, so one widget can give several lines: a disabled QPushButton with
// neither name nor description gets both "no name" and the line about being disabled.
QStringList WhatIsMissed(const QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(w));
    const QString control = Described(w);
    QStringList missed;
    if (Text(face, QAccessible::Name).isEmpty()) {
        missed << control + QStringLiteral(": no name");
    }
    const auto roles = ExpectedRoles(w);
    // Without an interface the role is not checked, as the missing name has already been reported.
    if (face && roles && !roles->contains(face->role())) {
        missed << control + QStringLiteral(": role %1").arg(face->role());
    }
    // An editable one is read by its field.
    if (const auto* box = qobject_cast<const QComboBox*>(w);
        box && !box->isEditable() && !qobject_cast<const TChoiceBox*>(w)) {
        missed << control + QStringLiteral(": a combo box that does not tell its choice");
    }
    if (qobject_cast<const QAbstractButton*>(w) && !w->isEnabled() &&
        Text(face, QAccessible::Description).isEmpty()) {
        missed << control + QStringLiteral(": disabled without saying why");
    }
    return missed;
}

// Tab reaches them; a disabled one is passed by, yet it must say why it cannot be used.
QList<QWidget*> Reachable(QWidget* window) {
    QList<QWidget*> reachable;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo asks whether the widget would show if the window did, so the window itself
        // need not be on screen, while controls on a hidden page are left out.
        if (w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(window)) {
            reachable << w;
        }
    }
    return reachable;
}

}  // namespace

std::vector<THeardControl> ReachableControls(QWidget* window) {
    std::vector<THeardControl> found;
    for (QWidget* w : Reachable(window)) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        found.push_back({Described(w), face ? face->role() : QAccessible::NoRole,
                         Text(face, QAccessible::Name), Text(face, QAccessible::Description)});
    }
    return found;
}

QStringList UnheardControls(QWidget* window) {
    QStringList missed;
    for (const QWidget* w : Reachable(window)) {
        // This appends the items of the list, so a widget with nothing missed adds no line.
        missed << WhatIsMissed(w);
    }
    return missed;
}
