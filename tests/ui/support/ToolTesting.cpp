#include "support/ToolTesting.h"

#include <QStringList>
#include <QTest>
#include <cstdlib>

#include "ui/Cp1251.h"

std::string W(const QString& text) {
    const auto bytes = ToCp1251(text);
    if (!bytes) {
        qFatal("test text not in Windows-1251");
    }
    return *bytes;
}

QString EntryText(const Torvel& base, std::int32_t index) {
    QStringList values;
    for (int i = 0; i < kFieldCount; ++i) {
        values << FromCp1251(base.View(index, static_cast<TField>(i)));
    }
    return values.join(u'|');
}

std::unique_ptr<Torvel> MakeRegister(std::initializer_list<std::array<QString, 8>> entries) {
    auto base = std::make_unique<Torvel>();
    for (const auto& entry : entries) {
        std::array<std::string, 8> bytes;
        for (int i = 0; i < 8; ++i) {
            bytes[i] = W(entry[i]);
        }
        base->Add(bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
    }
    return base;
}

void Type(QWidget* widget, const QString& text) {
    for (QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}
