#include <QApplication>

#include "ui/AppState.h"
#include "ui/ORVEL.h"
#include "ui/ProgramFont.h"
#include "ui/RealDialogs.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    UseProgramFont();

    TAppState state;
    TRealDialogs dialogs;
    TForm1 Form1(state, dialogs);
    Form1.ShowCentred();
    return QApplication::exec();
}
