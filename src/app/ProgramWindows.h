#pragma once

#include <QString>
#include <string>

#include "document/RegisterDocument.h"
#include "ui/dialogs/DialogQuestions.h"
#include "ui/main/MainWindow.h"
#include "ui/tools/AddWindow.h"
#include "ui/tools/EditWindow.h"
#include "ui/tools/SearchWindow.h"
#include "ui/tools/SortWindow.h"

class TDialogs;

// The program's windows wired together once, as the program, its tests and its benchmarks
// all use them: the register document of a folder, its questions put through `dialogs`, the
// main window (Form1) and the four tool windows it opens (Form2 to Form5).
struct TProgramWindows {
    explicit TProgramWindows(TDialogs& dialogs, std::string folder = {});
    TProgramWindows(const TProgramWindows&) = delete;
    TProgramWindows& operator=(const TProgramWindows&) = delete;

    // The window by its layout name, "Form1" to "Form5"; none for another name.
    QWidget* Window(const QString& name);

    TDialogQuestions questions;
    TRegisterDocument document;
    TMainWindow main;
    TAddWindow add;
    TEditWindow edit;
    TSearchWindow search;
    TSortWindow sort;
};
