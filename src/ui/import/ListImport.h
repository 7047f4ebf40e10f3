#pragma once

#include <QString>
#include <optional>

#include "document/RegisterDocument.h"
#include "files/RegisterStore.h"

class QWidget;
class TDialogs;

// The kinds of file "Добавить из файла…" offers, as name filters.
QStringList ListFileKinds();

// Reads the list in the file and shows its preview, the reading, every count and the Append
// made ready (TRegisterDocument::PrepareAppend) on a worker behind the progress box: the
// Append once the user confirmed, for ApplyAppend to make at once; none when the user stopped
// or cancelled. A file that cannot be read throws, and nothing has changed.
std::optional<TPreparedAppend> AskListToAppend(QWidget* window, TDialogs& dialogs,
                                               TRegisterDocument& document, const QString& path);
