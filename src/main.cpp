#include <QApplication>

#include "ui/AddWindow.h"
#include "ui/AppState.h"
#include "ui/EditWindow.h"
#include "ui/MainWindow.h"
#include "ui/ProgramFont.h"
#include "ui/RealDialogs.h"
#include "ui/SearchWindow.h"
#include "ui/SortWindow.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    UseProgramFont();

    TAppState state;
    TRealDialogs dialogs;
    TMainWindow mainWindow(state, dialogs);
    TAddWindow addWindow(state, mainWindow, dialogs);
    TEditWindow editWindow(state, mainWindow, dialogs);
    TSearchWindow searchWindow(state, mainWindow, dialogs);
    TSortWindow sortWindow(state, mainWindow, dialogs);
    mainWindow.SetToolWindows(&addWindow, &editWindow, &searchWindow, &sortWindow);
    mainWindow.ShowCentred();
    return QApplication::exec();
}
