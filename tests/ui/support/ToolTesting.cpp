/*
 * Feeds input to tool windows, either as synthetic key events character by character or straight
 * into the numbered fields.
 */
#include "support/ToolTesting.h"

#include <QLineEdit>
#include <QTest>

void Type(QWidget* widget, const QString& text) {
    for (QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

void FillFields(QWidget& window, const QStringList& values) {
    for (int i = 0; i < values.size(); ++i) {
        // Numbering starts at Edit1, so values[0] lands there.
        window.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(i + 1))->setText(values[i]);
    }
}
