#pragma once

#include <QString>

struct TUndoStep;

// The menu texts of Undo and Redo: what the command would take back or make again, with the
// record number the user sees ("Отменить удаление записи 5"); the bare command where there
// is nothing.
QString UndoText(const TUndoStep* step);
QString RedoText(const TUndoStep* step);
