#pragma once

#include <QString>
#include <optional>

#include "registry/Change.h"

class QWidget;
class TDialogs;
class Torvel;

// The kinds of file "Добавить из файла…" offers, as name filters.
QStringList ListFileKinds();

// Reads the list in the file and shows its preview, the reading and every count on a worker
// behind the progress box: the rows to append once the user confirmed, none when the user
// stopped or cancelled. A file that cannot be read throws, and nothing has changed.
std::optional<TEntryRows> AskListToAppend(QWidget* window, TDialogs& dialogs,
                                          const Torvel& registry, const QString& path);
