#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Helpers for driving the tool windows in tests.

// Types the text into the widget key by key, as the user would; unlike QTest::keyClicks it
// takes Cyrillic letters too.
void Type(QWidget* widget, const QString& text);

// Sets Edit1, Edit2, ... of the window to the given values, in order.
void FillFields(QWidget& window, const QStringList& values);
