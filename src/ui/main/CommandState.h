#pragma once

#include "files/StoreTerms.h"

class TRegisterDocument;

// What the main window's commands depend on, read from the register document in one place:
// each command's enabled state is a function of this alone.
struct TCommandState {
    bool loaded = false;   // a register is loaded
    TStoreAbilities can;   // what its store offers beyond keeping it
    bool saved = true;     // nothing is unsaved
    bool mayUndo = false;  // the history has a change to take back
    bool mayRedo = false;  // and one to make again
};

TCommandState CommandStateOf(const TRegisterDocument& document);
