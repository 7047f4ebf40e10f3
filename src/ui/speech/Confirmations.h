#pragma once

#include <QString>
#include <cstdint>

struct TChange;

// What a screen reader says after a command has done its work: short and in the words of
// the command, with the number of entries it concerns.
namespace Confirmations {

QString Loaded(std::int32_t count);
QString Saved(std::int32_t count);
QString ShownAll(std::int32_t count);
QString Shown(std::int32_t number);
QString Found(std::int32_t count);
QString NothingFound();
// The menu "Вид": a column's new width in pixels, a table without a current cell, the window
// as laid out.
QString ColumnWidth(const QString& title, int width);
QString NoCurrentColumn();
QString OriginalView();
// Enter or Delete in the table where no entry is current (the title row, an empty table).
QString NoCurrentEntry();
// A change the register took: `count` is the number of entries after it.
QString Changed(const TChange& change, std::int32_t count);

}  // namespace Confirmations
