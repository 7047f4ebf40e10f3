/*
 * Turns readable test text into the register's Windows-1251 bytes and back: AddEntry and
 * MakeRegister encode through W, EntryText decodes, and RegisterRows joins the raw bytes without
 * decoding them.
 */
#include "support/RegisterText.h"

#include <QStringList>
#include <QtGlobal>

#include "ui/common/Cp1251.h"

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

std::string RegisterRows(const Torvel& base) {
    std::string rows;
    for (std::int32_t i = 0; i < base.Count(); ++i) {
        // New for each entry, so no text of the previous row can remain in it.
        std::string row;
        base.RowText(i, row);
        rows += row;
    }
    return rows;
}

void AddEntry(Torvel& base, const std::array<QString, kFieldCount>& values) {
    std::array<std::string, kFieldCount> bytes;
    TValueViews views;
    for (int i = 0; i < kFieldCount; ++i) {
        bytes[i] = W(values[i]);
        // The view refers to the string in bytes, which lives until Add has returned.
        views[i] = bytes[i];
    }
    base.Add(views);
}

std::unique_ptr<Torvel> MakeRegister(
    std::initializer_list<std::array<QString, kFieldCount>> entries) {
    auto base = std::make_unique<Torvel>();
    for (const auto& entry : entries) {
        AddEntry(*base, entry);
    }
    return base;
}
