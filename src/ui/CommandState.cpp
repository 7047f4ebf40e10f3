/*
 * Gathers the document's state into one value; undo and redo count as possible when their next
 * change is not null.
 */
#include "ui/CommandState.h"

#include "document/RegisterDocument.h"

TCommandState CommandStateOf(const TRegisterDocument& document) {
    return {.loaded = document.Loaded(),
            .onServer = document.OnServer(),
            .mayChange = document.MayChange(),
            .saved = document.Saved(),
            .mayUndo = document.NextUndo() != nullptr,
            .mayRedo = document.NextRedo() != nullptr};
}
