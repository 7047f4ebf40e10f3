#pragma once

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QRegularExpression>
#include <QStatusBar>
#include <QString>
#include <QTableView>
#include <QToolButton>
#include <QtGlobal>
#include <vector>

// Tests reach a window's controls by their layout names (objectNames), as a user's tools
// do, not through the window's members.

// The window's control of that name; a test that asks for one the window lacks stops.
template <typename Control>
Control* Find(const QObject& window, const QString& name) {
    auto* control = window.findChild<Control*>(name);
    if (!control) {
        qFatal("no control named %s", qPrintable(name));
    }
    return control;
}

// The main window's controls.
inline QAction* Action(const QObject& main, const QString& name) {
    return Find<QAction>(main, name);
}
inline QMenu* Menu(const QObject& main, const QString& name) {
    return Find<QMenu>(main, name);
}
inline QMenuBar* MainMenu1(const QObject& main) {
    return Find<QMenuBar>(main, QStringLiteral("MainMenu1"));
}
inline QActionGroup* ActionList1(const QObject& main) {
    return Find<QActionGroup>(main, QStringLiteral("ActionList1"));
}
inline QTableView* Curtable(const QObject& main) {
    return Find<QTableView>(main, QStringLiteral("Curtable"));
}
inline QStatusBar* StatusBar1(const QObject& main) {
    return Find<QStatusBar>(main, QStringLiteral("StatusBar1"));
}
// BitBtn1, BitBtn2, ... in toolbar order, as many as there are.
inline std::vector<QToolButton*> BitBtns(const QObject& main) {
    static const QRegularExpression kNames(QStringLiteral("^BitBtn\\d+$"));
    const QList<QToolButton*> found = main.findChildren<QToolButton*>(kNames);
    return {found.begin(), found.end()};
}
