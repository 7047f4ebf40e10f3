#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "export/ListEntries.h"

// What the preview of a list brought in from a file shows and lets the user change: how the
// columns map onto the eight values, how many entries are new and how many repeat one of the
// register, the lines that cannot be taken, and whether the repeats come in too.
class TListPreview {
public:
    // Takes the list's lines through another shape; none when the user stopped it.
    using TTake = std::function<std::optional<TListEntries>(const TListShape&)>;

    TListPreview(const TListFile& list, TListShape shape, TListEntries entries, TTake take);

    const TListFile& List() const { return list_; }
    const TListShape& Shape() const { return shape_; }
    const TListEntries& Entries() const { return entries_; }
    // The entries handed over once the preview is done with: it shows none of them after.
    TListEntries TakeEntries() { return std::move(entries_); }

    // Counts the lines again through the new shape; false, with the shape as it was, when the
    // user stopped the count.
    bool Reshape(const TListShape& shape);

    bool TakesRepeats() const { return takesRepeats_; }
    void SetTakesRepeats(bool takes) { takesRepeats_ = takes; }

    // "Новых записей: 3. Повторяют записи регистра: 1. Строк, которые не взять: 2."
    QString Counts() const;
    // "Строка 4: в поле «Модель» пробел."
    QString RefusedText(std::size_t index) const;
    // The choices of a value's column: none first, then each column by its title, or by its
    // first value where the list has no title row.
    QStringList ColumnChoices() const;
    // How many entries a confirmation appends.
    std::size_t ToAppend() const;

private:
    const TListFile& list_;
    TListShape shape_;
    TListEntries entries_;
    TTake take_;
    bool takesRepeats_ = false;
};
