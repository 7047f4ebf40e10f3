// The shared register as the clerks' windows use it, on a real PostgreSQL server of the
// benchmark's own, beside the folder register in the same run:
//   1. Open of N entries through the window, from the server, beside the folder Open of the
//      same register through the window just before it (five rounds; medians and the median
//      of the rounds' ratios);
//   2. an Edit made in one clerk's window until another clerk's window shows it in its table,
//      beside a bare NOTIFY from one libpq connection to another in the same run.
//   ui_server_bench [N]          (default 1,000,000 entries)
#include <poll.h>

#include <QAction>
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchDialogs.h"
#include "BenchFolder.h"
#include "GeneratedRegister.h"
#include "Timings.h"
#include "document/RegisterDocument.h"
#include "files/RegisterStore.h"
#include "os/Progress.h"
#include "registry/AutoArray.h"
#include "registry/Change.h"
#include "server/SharedRegister.h"
#include "tools/TestServer.h"
#include "ui/common/ProgramFont.h"
#include "ui/dialogs/DialogQuestions.h"
#include "ui/main/MainWindow.h"
#include "ui/table/CurtableModel.h"

namespace {

class TNoProgress : public TProgress {
public:
    void Report(std::uint64_t, std::uint64_t) override {}
};

// One clerk's program, its boxes answered Yes.
struct TClerk {
    explicit TClerk(const std::string& connection = {})
        : questions(dialogs), document(questions), window(document, dialogs) {
        window.ShowCentred();
        if (!connection.empty()) {
            window.ConnectToServer(connection);
        }
        QApplication::processEvents();
    }
    // Open as the user waits for it: the click (or the last answer) to the table refilled.
    double Open() {
        QAction* open = window.findChild<QAction*>(QStringLiteral("ActionOpen"));
        const auto start = TWallClock::now();
        open->trigger();
        if (!document.Loaded()) {
            std::fprintf(stderr, "Open failed: %s\n", dialogs.lastText.toStdString().c_str());
            std::exit(1);
        }
        const auto end = document.Can(TStoreCan::News) ? TWallClock::now() : dialogs.notified;
        const auto from = document.Can(TStoreCan::News) ? start : dialogs.answered;
        return std::chrono::duration<double, std::milli>(end - from).count();
    }

    TBenchDialogs dialogs;
    TDialogQuestions questions;
    TRegisterDocument document;
    TMainWindow window;
};

void MeasureOpen(TTestServer& server, std::int64_t entries) {
    const std::string connection = server.ConnInfo(server.NewDatabase(), TTestServer::kClerk);
    const TBenchFolder folder(static_cast<std::uint64_t>(entries));
    {
        TClerk uploader(connection);
        const auto start = TWallClock::now();
        TNoProgress none;
        uploader.document.Upload(uploader.document.FolderReadWork(".")(none));
        std::printf("(upload of %lld entries: %.0f ms)\n", static_cast<long long>(entries),
                    MsSince(start));
    }
    std::vector<double> folderOpens, serverOpens, ratios;
    for (int round = 0; round < 5; ++round) {
        double folderMs = 0;
        {
            TClerk clerk;
            folderMs = clerk.Open();
        }
        double serverMs = 0;
        {
            TClerk clerk(connection);
            serverMs = clerk.Open();
            if (clerk.document.Count() != entries) {
                std::fprintf(stderr, "the server's register holds %d entries\n",
                             clerk.document.Count());
                std::exit(1);
            }
        }
        folderOpens.push_back(folderMs);
        serverOpens.push_back(serverMs);
        ratios.push_back(serverMs / folderMs);
    }
    std::printf(
        "| Open of %lld entries from the server, through the window | %.1f | folder Open of "
        "the same register through the window, just before | %.1f | %.2f | <= 2 |\n",
        static_cast<long long>(entries), Median(serverOpens), Median(folderOpens), Median(ratios));
}

// A bare notification from one connection to another: what the server and the socket take.
double NotifyRoundTrip(const std::string& connection) {
    TPgConnection sender(connection);
    TPgConnection listener(connection);
    listener.Exec("LISTEN bench_ping");
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        const auto start = TWallClock::now();
        sender.Exec("NOTIFY bench_ping");
        while (!listener.TakeNotifications()) {
            pollfd wait{.fd = listener.Socket(), .events = POLLIN, .revents = 0};
            ::poll(&wait, 1, 1000);
        }
        times.push_back(MsSince(start));
    }
    return Median(times);
}

void MeasureLatency(TTestServer& server, std::int64_t entries) {
    const std::string connection = server.ConnInfo(server.NewDatabase(), TTestServer::kClerk);
    TSharedRegister(connection).Upload(*GeneratedRegister(entries));
    TClerk writer(connection);
    TClerk watcher(connection);
    writer.Open();
    watcher.Open();
    const double floorMs = NotifyRoundTrip(connection);
    std::vector<double> total;
    for (int i = 0; i < 100; ++i) {
        const std::int32_t index = (i * 7919) % static_cast<std::int32_t>(entries);
        const std::string surname = "Bench" + std::to_string(i);
        const auto start = TWallClock::now();
        writer.document.Apply(TChange::Edit(index, {"", "", "", "", "", surname, "", ""}));
        TCurtableModel& table = watcher.window.TableModel();
        const auto shown = [&table, index] {
            const QModelIndex cell = table.index(index + 1, 6);
            return cell.isValid() ? table.data(cell).toString() : QString();
        };
        while (shown() != QString::fromStdString(surname)) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (MsSince(start) > 5000) {
                std::fprintf(stderr, "the other window never showed edit %d\n", i);
                std::exit(1);
            }
        }
        total.push_back(MsSince(start));
    }
    std::printf(
        "| Edit in one clerk's window to another clerk's table showing it (%lld entries, 100 "
        "edits) | median %.2f, p95 %.2f | a bare NOTIFY between two connections | %.2f | %.1f | "
        "<= 200 ms |\n",
        static_cast<long long>(entries), Median(total), Percentile(total, 0.95), floorMs,
        Median(total) / floorMs);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UseProgramFont();
    const std::int64_t entries = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    TTestServer server;
    std::printf("| operation | ours (ms) | compared with | peer (ms) | ours / peer | target |\n");
    std::printf("|---|---|---|---|---|---|\n");
    MeasureOpen(server, entries);
    MeasureLatency(server, entries);
    return 0;
}
