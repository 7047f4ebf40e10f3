#pragma once

// The main window over the generated "baza.txt" of a temporary working folder, shown on the
// offscreen platform, with every question answered Yes: the start of the benchmarks that
// drive Open, Save and Sort as a clerk does.
#include <QAction>
#include <QApplication>
#include <QString>
#include <cstdint>

#include "BenchDialogs.h"
#include "BenchFolder.h"
#include "app/ProgramWindows.h"

struct TFolderWindow {
    explicit TFolderWindow(std::int64_t entries) : folder(static_cast<std::uint64_t>(entries)) {
        form.ShowCentred();
        QApplication::processEvents();
    }

    QAction* Action(const QString& name) const { return form.findChild<QAction*>(name); }

    TBenchFolder folder;
    TBenchDialogs dialogs;
    TProgramWindows windows{dialogs};
    TRegisterDocument& document = windows.document;
    TMainWindow& form = windows.main;
};
