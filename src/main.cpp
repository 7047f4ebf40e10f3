/*
 * Builds the document and its windows as locals of main, then runs Qt's event loop, whose result
 * becomes the exit code. The locals are destroyed in reverse order, so the windows go before the
 * document they refer to.
 */
#include <QApplication>

#include "document/RegisterDocument.h"
#include "ui/AddWindow.h"
#include "ui/DialogQuestions.h"
#include "ui/EditWindow.h"
#include "ui/MainWindow.h"
#include "ui/ProgramFont.h"
#include "ui/RealDialogs.h"
#include "ui/SearchWindow.h"
#include "ui/SortWindow.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    UseProgramFont();

    TRealDialogs dialogs;
    TDialogQuestions questions(dialogs);
    TRegisterDocument document(questions);
    TMainWindow mainWindow(document, dialogs);
    TAddWindow addWindow(document, mainWindow, dialogs);
    TEditWindow editWindow(document, mainWindow, dialogs);
    TSearchWindow searchWindow(document, mainWindow, dialogs);
    TSortWindow sortWindow(document, mainWindow, dialogs);
    // The tool windows need the main window to be constructed, so it gets their addresses only
    // now.
    mainWindow.SetToolWindows(&addWindow, &editWindow, &searchWindow, &sortWindow);
    mainWindow.ShowCentred();
    return QApplication::exec();
}
