/*
 * Carries out what the command line asked for. Help, version, refusals and the two server jobs
 * print their result and return from the switch before any Qt object is made. Only Run passes it,
 * to build the application and the windows and enter the event loop, whose result becomes the exit
 * status.
 */
#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ProgramWindows.h"
#include "os/InOutError.h"
#include "os/Paths.h"
#include "server/LogVerifier.h"
#include "server/SharedRegister.h"
#include "ui/common/CommandBoundary.h"
#include "ui/common/ProgramFont.h"
#include "ui/dialogs/RealDialogs.h"

int main(int argc, char* argv[]) {
    // Read before any window exists: --help, --version and a refused path need no display.
    const std::string program = argc > 0 ? BaseNameOf(argv[0]) : "orvel";
    const TCommandLine line = ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.kind) {
        case TCommandLine::TKind::Help:
            std::cout << UsageText(program);
            return 0;
        case TCommandLine::TKind::Version:
            std::cout << "orvel " ORVEL_VERSION "\n";
            return 0;
        case TCommandLine::TKind::Refused:
            std::cerr << program << ": " << line.message << '\n';
            return TCommandLine::kRefusedStatus;
        case TCommandLine::TKind::InitServer:
            // An EInOutError ends in one line on standard error and status 1, apart from the 2 of
            // a refused command line.
            try {
                InitServer(line.connection);
                std::cout << program << ": the database holds the shared register's tables\n";
                return 0;
            } catch (const EInOutError& error) {
                std::cerr << program << ": " << error.what() << '\n';
                return 1;
            }
        case TCommandLine::TKind::VerifyLog:
            try {
                const TLogVerdict verdict = VerifyLog(line.connection);
                // A broken log and one that cannot be read both give 1; only the message tells
                // them apart.
                if (!verdict.intact) {
                    std::cerr << program << ": the log is broken: " << verdict.finding << '\n';
                    return 1;
                }
                std::cout << program << ": the log is intact: " << verdict.rows << " changes, rows "
                          << verdict.firstSeq << " to " << verdict.lastSeq
                          << "; the hash of the last: " << verdict.headHash << '\n';
                return 0;
            } catch (const EInOutError& error) {
                std::cerr << program << ": " << error.what() << '\n';
                return 1;
            }
        case TCommandLine::TKind::Run:
            break;
    }

    // Qt is shown the program's name alone, the arguments being already read. QApplication keeps a
    // reference to this count, so it must outlive `app`.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    UseProgramFont();

    TRealDialogs dialogs;
    TProgramWindows windows(dialogs, line.folder);
    windows.main.ShowCentred();
    // `folder` is empty when a connection is given, so the windows start on the working folder and
    // are shown before the server is tried.
    if (!line.connection.empty()) {
        RunCommand(dialogs, [&] { windows.main.ConnectToServer(line.connection); });
    }
    return QApplication::exec();
}
