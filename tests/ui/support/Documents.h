#pragma once

#include <memory>
#include <utility>

#include "document/RegisterDocument.h"
#include "files/Files.h"
#include "files/RegisterStore.h"
#include "os/Progress.h"
#include "registry/AutoArray.h"

// A register put into the document as an Open would put it, without any file behind it.
inline void InstallRegister(TRegisterDocument& document, std::unique_ptr<Torvel> registry) {
    document.Install({.registry = std::move(registry),
                      .baseFile = {kBaseFileName},
                      .typeFile = {},
                      .sharedRows = {},
                      .journalCopy = {}});
}

class TNoProgress : public TProgress {
public:
    void Report(std::uint64_t, std::uint64_t) override {}
};

// Open and Save of the working folder's register, the work on the caller's thread, as the
// main window runs them but for the boxes.
inline void OpenDocument(TRegisterDocument& document) {
    TNoProgress progress;
    if (document.BeginOpen()) {
        document.Install(document.OpenWork()(progress));
        document.Recover();
    }
}

inline void SaveDocument(TRegisterDocument& document) {
    TNoProgress progress;
    if (document.BeginSave()) {
        document.SaveCompleted(document.SaveWork()(progress));
    }
}
