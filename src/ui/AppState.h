#pragma once

#include <memory>

#include "files/Files.h"
#include "files/RegisterLock.h"
#include "registry/AutoArray.h"

// What all windows share for the whole run. Start-up (main) owns it; the main window and the
// tool windows are given a reference.
struct TAppState {
    std::unique_ptr<Torvel> AutoBase;  // the current registry; none before the first Open
    bool Loaded = false;               // an Open has completed
    bool Saved = true;                 // no unsaved changes
    TBaseFile BaseFile{kBaseFileName};
    TTypeFile TypeFile;
    TRegisterLock RegisterLock;  // held while a register of this copy's is loaded
};
