#pragma once

#include <gtest/gtest.h>

#include "document/RegisterDocument.h"
#include "files/RegisterStore.h"
#include "os/Progress.h"

class TNoProgress : public TProgress {
public:
    void Report(std::uint64_t, std::uint64_t) override {}
};

// Open as the main window runs it, the work on this thread.
inline void Open(TRegisterDocument& document) {
    ASSERT_TRUE(document.BaseFileExists());
    ASSERT_TRUE(document.BeginOpen());
    TNoProgress progress;
    document.Install(document.OpenWork()(progress));
    document.Recover();
}
