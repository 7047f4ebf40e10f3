#pragma once

#include <QString>
#include <optional>

#include "document/RegisterDocument.h"
#include "files/RegisterStore.h"

class QWidget;
class TDialogs;
class Torvel;

// The kinds of file "Добавить из файла…" offers, as name filters.
QStringList ListFileKinds();

// Reads the list in the file and shows its preview, the reading, every count and the entries
// to append built on a worker behind the progress box: the Append once the user confirmed,
// none when the user stopped or cancelled. A file that cannot be read throws, and nothing has
// changed.
std::optional<TPreparedAppend> AskListToAppend(QWidget* window, TDialogs& dialogs,
                                               const Torvel& registry, const QString& path);
