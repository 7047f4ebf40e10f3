/*
 * Copies the document's state into a plain value, so a later change shows only after another call.
 */
#include "ui/main/CommandState.h"

#include "document/RegisterDocument.h"

TCommandState CommandStateOf(const TRegisterDocument& document) {
    return {.loaded = document.Loaded(),
            .can = document.Abilities(),
            .saved = document.Saved(),
            .mayUndo = document.NextUndo() != nullptr,
            .mayRedo = document.NextRedo() != nullptr};
}
