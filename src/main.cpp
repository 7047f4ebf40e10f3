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
    TForm1 Form1(state, dialogs);
    TForm2 Form2(state, Form1, dialogs);
    TForm3 Form3(state, Form1, dialogs);
    TForm4 Form4(state, Form1, dialogs);
    TForm5 Form5(state, Form1, dialogs);
    Form1.SetToolWindows(&Form2, &Form3, &Form4, &Form5);
    Form1.ShowCentred();
    return QApplication::exec();
}
