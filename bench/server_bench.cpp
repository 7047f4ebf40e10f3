// The shared register on a real PostgreSQL server of the benchmark's own (Unix socket, this
// machine), beside the folder register in the same run:
//   1. Load of N entries from the server beside the folder Open of the same register
//      (five rounds, each Open just before the Load; medians, and the median of the rounds'
//      ratios);
//   2. the latency from one client's Commit to another client's copy having the change;
//   3. 20 clients x 1,000 random changes at once on one register: no lost update (every
//      client's final copy equals the server's, the server's equals a serial replay of the
//      change log from the start, and the log holds exactly the changes the clients were
//      told were made), and the throughput.
//   server_bench [N]          (default 1,000,000 entries)
//   server_bench --sort N     a Sort by surname of N entries on the server, its Undo, and
//                             another clerk's Add while the Sort runs; the table's size
//   server_bench --clients    20, 50 and 100 clients changing the register at once for five
//                             seconds each, beside `pgbench -N` with as many clients on the
//                             same server, alternately, twice
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchFolder.h"
#include "GeneratedRegister.h"
#include "Timings.h"
#include "files/Files.h"
#include "server/SharedRegister.h"
#include "tools/TestServer.h"

namespace {

bool Same(const Torvel& a, const Torvel& b) {
    if (a.Count() != b.Count()) {
        return false;
    }
    for (std::int32_t i = 0; i < a.Count(); ++i) {
        if (a.Views(i) != b.Views(i)) {
            return false;
        }
    }
    return true;
}

void MeasureLoad(TTestServer& server, std::int64_t entries) {
    const std::string conninfo = server.ConnInfo(server.NewDatabase(), TTestServer::kClerk);
    const TBenchFolder folder(static_cast<std::uint64_t>(entries));
    // Open as the files routines run it, in the working folder.
    TBaseFile base{kBaseFileName};
    TTypeFile types;
    std::unique_ptr<Torvel> opened;
    OpenBaseFiles(base, types, opened);
    TSharedRegister uploader(conninfo);
    auto start = TWallClock::now();
    uploader.Upload(*opened);
    uploader.Fetch();
    const double uploadMs = MsSince(start);
    std::vector<double> opens, loads, ratios;
    for (int round = 0; round < 5; ++round) {
        opened.reset();
        start = TWallClock::now();
        OpenBaseFiles(base, types, opened);
        opens.push_back(MsSince(start));
        opened.reset();
        TSharedRegister client(conninfo);
        start = TWallClock::now();
        client.Load();
        loads.push_back(MsSince(start));
        ratios.push_back(loads.back() / opens.back());
        if (client.Register().Count() != entries) {
            std::fprintf(stderr, "the server's register holds %d entries\n",
                         client.Register().Count());
            std::exit(1);
        }
    }
    std::printf(
        "| Load of %lld entries from the server (COPY, binary) | %.1f | folder Open "
        "(OpenBaseFiles) of the same register, just before | %.1f | %.2f | <= 2 |\n",
        static_cast<long long>(entries), Median(loads), Median(opens), Median(ratios));
    std::printf("| Upload of the folder's register into the empty server (COPY) | %.1f | | | | |\n",
                uploadMs);
}

void MeasureLatency(TTestServer& server, std::int64_t entries) {
    const std::string conninfo = server.ConnInfo(server.NewDatabase(), TTestServer::kClerk);
    TSharedRegister writer(conninfo);
    writer.Upload(*GeneratedRegister(entries));
    TSharedRegister watcher(conninfo);
    watcher.Load();
    std::mt19937 random(7);
    std::vector<double> total, afterCommit, commit;
    for (int i = 0; i < 200; ++i) {
        const auto index = static_cast<std::int32_t>(random() % writer.Register().Count());
        const TChange edit =
            TChange::Edit(index, {"", "", "", "", "", "Фамилия" + std::to_string(i), "", ""});
        const auto start = TWallClock::now();
        writer.Commit(edit, NewChangeId());
        const auto committed = TWallClock::now();
        while (watcher.LastSeen() < writer.LastSeen()) {
            pollfd wait{.fd = watcher.Socket(), .events = POLLIN, .revents = 0};
            ::poll(&wait, 1, 1000);
            watcher.Fetch();
        }
        total.push_back(MsSince(start));
        commit.push_back(std::chrono::duration<double, std::milli>(committed - start).count());
        afterCommit.push_back(MsSince(committed));
    }
    std::printf(
        "| Edit by one client to another client's copy having it (%lld entries, 200 "
        "edits) | median %.2f, p95 %.2f, max %.2f | the Commit alone | median %.2f | "
        "%.2f | <= 200 ms |\n",
        static_cast<long long>(entries), Median(total), Percentile(total, 0.95),
        *std::max_element(total.begin(), total.end()), Median(commit),
        Median(total) / Median(commit));
    std::printf(
        "| of which: from the Commit's return to the other copy (notification, fetch) | "
        "median %.2f, p95 %.2f | | | | |\n",
        Median(afterCommit), Percentile(afterCommit, 0.95));
}

struct TClientTally {
    int applied = 0;
    int conflicts = 0;
    int nothing = 0;
};

TChange RandomChange(std::mt19937& random, const Torvel& seen, int client, int step) {
    const std::string mark = std::to_string(client) + "-" + std::to_string(step);
    const auto count = std::max<std::int32_t>(seen.Count(), 1);
    const unsigned roll = random() % 100;
    if (roll < 2) {
        return TChange::Sort(static_cast<TSortKey>(1 + random() % 4));
    }
    if (roll < 27) {
        return TChange::Add({"Model-" + mark, "Серый", "А" + mark, "77", "2021", "Клерк-" + mark,
                             "Иван", "Адрес " + mark});
    }
    if (roll < 45) {
        return TChange::Delete(static_cast<std::int32_t>(1 + random() % count));
    }
    return TChange::Edit(static_cast<std::int32_t>(random() % count),
                         {"", "Цвет-" + mark, "", "", "", "", "", "Улица " + mark});
}

struct TConcurrency {
    double changesPerSecond = 0;
    bool noLostUpdate = false;
};

// Each client makes random changes until the deadline, or `changes` of them.
TConcurrency MeasureConcurrency(TTestServer& server, int clientCount, int changeCount,
                                double seconds = 1e9) {
    const std::string conninfo = server.ConnInfo(server.NewDatabase(), TTestServer::kClerk);
    {
        TSharedRegister uploader(conninfo);
        uploader.Upload(*GeneratedRegister(1000));
    }
    // Loaded before the run and fetched only after it: it replays the whole log serially.
    TSharedRegister replay(conninfo);
    replay.Load();
    const std::int64_t firstSeq = replay.LastSeen();
    std::vector<std::unique_ptr<TSharedRegister>> clients;
    for (int c = 0; c < clientCount; ++c) {
        clients.push_back(std::make_unique<TSharedRegister>(conninfo));
        clients.back()->Load();
    }
    std::vector<TClientTally> tallies(clientCount);
    std::atomic<int> failures{0};
    const auto start = TWallClock::now();
    const auto deadline = start + std::chrono::duration_cast<TWallClock::duration>(
                                      std::chrono::duration<double>(seconds));
    std::vector<std::thread> threads;
    for (int c = 0; c < clientCount; ++c) {
        threads.emplace_back([&, c] {
            std::mt19937 random(static_cast<unsigned>(100 + c));
            TSharedRegister& client = *clients[static_cast<std::size_t>(c)];
            try {
                for (int step = 0; step < changeCount && TWallClock::now() < deadline; ++step) {
                    const TChange change = RandomChange(random, client.Register(), c, step);
                    switch (client.Commit(change, NewChangeId())) {
                        case TCommitResult::Applied:
                            ++tallies[static_cast<std::size_t>(c)].applied;
                            break;
                        case TCommitResult::Conflict:
                            ++tallies[static_cast<std::size_t>(c)].conflicts;
                            break;
                        case TCommitResult::NothingToChange:
                        case TCommitResult::ServerChanged:
                            ++tallies[static_cast<std::size_t>(c)].nothing;
                            break;
                    }
                }
            } catch (const std::exception& error) {
                std::fprintf(stderr, "client %d: %s\n", c, error.what());
                ++failures;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    const double elapsed = MsSince(start) / 1e3;
    TClientTally sum;
    for (const TClientTally& tally : tallies) {
        sum.applied += tally.applied;
        sum.conflicts += tally.conflicts;
        sum.nothing += tally.nothing;
    }
    TSharedRegister fresh(conninfo);
    fresh.Load();
    replay.Fetch();
    int clientsEqual = 0;
    for (const auto& client : clients) {
        client->Fetch();
        clientsEqual += Same(client->Register(), fresh.Register()) ? 1 : 0;
    }
    const bool replayEqual = Same(replay.Register(), fresh.Register());
    const std::int64_t logged = fresh.LastSeen() - firstSeq;
    const bool ok =
        failures == 0 && clientsEqual == clientCount && replayEqual && logged == sum.applied;
    std::printf(
        "\n%d clients x up to %d random changes at once (edit 55 %%, add 25 %%, delete 18 %%, "
        "sort 2 %%) on a register of 1,000 entries:\n",
        clientCount, changeCount);
    std::printf(
        "- %d made, %d refused as changed by another client, %d found nothing to "
        "change; %d errors; %.2f s, %.0f changes made per second (%.0f commands per "
        "second)\n",
        sum.applied, sum.conflicts, sum.nothing, failures.load(), elapsed, sum.applied / elapsed,
        (sum.applied + sum.conflicts + sum.nothing) / elapsed);
    std::printf(
        "- the log holds %lld changes (the clients were told of %d); %d of %d clients' "
        "final copies equal the server's; the serial replay of the log %s the "
        "server's register (%d entries)\n",
        static_cast<long long>(logged), sum.applied, clientsEqual, clientCount,
        replayEqual ? "equals" : "DIFFERS FROM", fresh.Register().Count());
    std::printf("- no lost update: %s\n", ok ? "yes" : "NO");
    if (!ok) {
        std::exit(1);
    }
    return {.changesPerSecond = sum.applied / elapsed, .noLostUpdate = ok};
}

// Transactions a second of `pgbench -N` (the built-in simple update, no updates of the
// branches' and tellers' rows) with `clients` clients for `seconds` on a database of its own.
double PgbenchTps(TTestServer& server, int clients, int seconds) {
    const std::string conninfo = server.ConnInfo(server.NewDatabase());
    const std::string pgbench = "/usr/lib/postgresql/15/bin/pgbench";
    const std::string init = pgbench + " -i -q -s 10 '" + conninfo + "' > /dev/null 2>&1";
    if (std::system(init.c_str()) != 0) {
        std::fprintf(stderr, "pgbench -i failed\n");
        std::exit(1);
    }
    const std::string run = pgbench + " -n -N -c " + std::to_string(clients) + " -j " +
                            std::to_string(std::min(clients, 15)) + " -T " +
                            std::to_string(seconds) + " '" + conninfo + "' 2>/dev/null";
    FILE* output = ::popen(run.c_str(), "r");
    double tps = 0;
    char line[512];
    while (output != nullptr && std::fgets(line, sizeof line, output) != nullptr) {
        std::sscanf(line, "tps = %lf", &tps);
    }
    if (output == nullptr || ::pclose(output) != 0 || tps == 0) {
        std::fprintf(stderr, "pgbench -N failed\n");
        std::exit(1);
    }
    return tps;
}

void MeasureClientsBesidePgbench(TTestServer& server) {
    constexpr int kSeconds = 5;
    std::vector<std::string> rows;
    for (const int clients : {20, 50, 100}) {
        for (int round = 0; round < 2; ++round) {
            const double floor = PgbenchTps(server, clients, kSeconds);
            const TConcurrency ours = MeasureConcurrency(server, clients, 1'000'000, kSeconds);
            char row[256];
            std::snprintf(row, sizeof row,
                          "| %d clients, round %d | %.0f changes/s | pgbench -N, %d clients, "
                          "just before | %.0f tps | %.3f | >= 0.333 |",
                          clients, round + 1, ours.changesPerSecond, clients, floor,
                          ours.changesPerSecond / floor);
            rows.emplace_back(row);
        }
    }
    std::printf("\n| run | ours | compared with | floor | ours / floor | target |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const std::string& row : rows) {
        std::printf("%s\n", row.c_str());
    }
}

std::int64_t TableBytes(const std::string& conninfo) {
    TPgConnection connection(conninfo);
    const TPgResult size = connection.Exec("SELECT pg_total_relation_size('orvel_entry')");
    return std::stoll(PQgetvalue(size.get(), 0, 0));
}

// The order that takes a stable sort by surname back: entry i of the sorted register goes to
// the place it had before.
std::vector<std::uint32_t> UndoOfSortBySurname(const Torvel& before) {
    std::vector<std::uint32_t> sorted(static_cast<std::size_t>(before.Count()));
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        sorted[i] = static_cast<std::uint32_t>(i);
    }
    const auto surname = [&before](std::uint32_t i) {
        return before.Views(
            static_cast<std::int32_t>(i))[static_cast<std::size_t>(TField::Surname)];
    };
    std::stable_sort(sorted.begin(), sorted.end(), [&surname](std::uint32_t a, std::uint32_t b) {
        const std::string_view x = surname(a);
        const std::string_view y = surname(b);
        return std::lexicographical_compare(
            x.begin(), x.end(), y.begin(), y.end(), [](char l, char r) {
                return static_cast<unsigned char>(l) < static_cast<unsigned char>(r);
            });
    });
    std::vector<std::uint32_t> undo(sorted.size());
    for (std::size_t place = 0; place < sorted.size(); ++place) {
        undo[sorted[place]] = static_cast<std::uint32_t>(place);
    }
    return undo;
}

void MeasureSort(TTestServer& server, std::int64_t entries) {
    const std::string conninfo = server.ConnInfo(server.NewDatabase(), TTestServer::kClerk);
    TSharedRegister sorter(conninfo);
    const auto uploadStart = TWallClock::now();
    sorter.Upload(*GeneratedRegister(entries));
    std::printf("| Upload of %lld generated entries (with their generation) | %.0f ms | | | |\n",
                static_cast<long long>(entries), MsSince(uploadStart));
    std::fflush(stdout);
    // An upload leaves the uploader's copy to its next Fetch, which loads the register anew:
    // without it the Undo below would be worked out on an empty copy.
    sorter.Fetch();
    TSharedRegister other(conninfo);
    other.Load();
    const std::int64_t before = TableBytes(conninfo);
    Torvel expected = sorter.Register();
    std::vector<std::uint32_t> undo = UndoOfSortBySurname(sorter.Register());
    double sortMs = 0;
    std::string sortOutcome = "made";
    std::atomic<bool> sortDone{false};
    std::thread sorting([&] {
        const auto start = TWallClock::now();
        try {
            sorter.Commit(TChange::Sort(TSortKey::Surname), NewChangeId());
        } catch (const std::exception& error) {
            sortOutcome = error.what();
        }
        sortMs = MsSince(start);
        sortDone = true;
    });
    // The other clerk adds from 200 ms into the Sort, one entry after another until the Sort
    // has ended: the longest of these waits, and any outcome but "made".
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const TChange add =
        TChange::Add({"Model-x", "Серый", "А1", "77", "2021", "Клерк", "Иван", "Адрес"});
    std::vector<double> addMs;
    std::string addOutcome = "made";
    do {
        const auto addStart = TWallClock::now();
        try {
            if (other.Commit(add, NewChangeId()) != TCommitResult::Applied) {
                addOutcome = "not made";
            }
        } catch (const std::exception& error) {
            addOutcome = error.what();
        }
        addMs.push_back(MsSince(addStart));
    } while (!sortDone && addOutcome == "made");
    sorting.join();
    const std::int64_t afterSort = TableBytes(conninfo);
    // The other clerk's entries came after the sorted ones and stay last. The sorter has them
    // in its copy before it takes the Sort back, as a clerk's window would.
    sorter.Fetch();
    const std::size_t added = addMs.size() - (addOutcome == "made" ? 0 : 1);
    for (std::size_t i = 0; i < added; ++i) {
        undo.push_back(static_cast<std::uint32_t>(undo.size()));
        ApplyChange(expected, add);
    }
    const auto undoStart = TWallClock::now();
    std::string undoOutcome = "made";
    try {
        if (sorter.Commit(TChange::Reorder(undo), NewChangeId()) != TCommitResult::Applied) {
            undoOutcome = "not made";
        }
    } catch (const std::exception& error) {
        undoOutcome = error.what();
    }
    const double undoMs = MsSince(undoStart);
    // What the Undo gave back, as the sorter and a clerk loading afresh see it.
    TSharedRegister fresh(conninfo);
    fresh.Load();
    const bool undoneRight = Same(expected, sorter.Register()) && Same(expected, fresh.Register());
    std::printf(
        "| Sort by surname of %lld entries on the server (the Commit): %s | %.0f ms | | "
        "| <= 10,000 ms |\n",
        static_cast<long long>(entries), sortOutcome.c_str(), sortMs);
    std::printf(
        "| its Undo (the Commit of the order that takes it back): %s | %.0f ms | | "
        "| <= 10,000 ms |\n",
        undoOutcome.c_str(), undoMs);
    std::printf(
        "| another clerk's Adds from 200 ms into the Sort to its end, one after another: %zu, "
        "the last %s | longest %.0f ms | | | <= 10,000 ms |\n",
        addMs.size(), addOutcome.c_str(), *std::max_element(addMs.begin(), addMs.end()));
    std::printf(
        "| the register after the Undo, in the sorter's copy and loaded afresh, is the one "
        "before the Sort with the other clerk's entries last: %s | | | | |\n",
        undoneRight ? "yes" : "NO");
    std::printf(
        "| the entries' table (pg_total_relation_size) | %.1f MB before the Sort, %.1f "
        "MB after, %.1f MB after the Undo | | | |\n",
        before / 1e6, afterSort / 1e6, TableBytes(conninfo) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    TTestServer server;
    if (argc > 2 && std::string(argv[1]) == "--sort") {
        MeasureSort(server, std::atoll(argv[2]));
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "--clients") {
        MeasureClientsBesidePgbench(server);
        return 0;
    }
    const std::int64_t entries = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    std::printf("| operation | ours (ms) | compared with | peer (ms) | ours / peer | target |\n");
    std::printf("|---|---|---|---|---|---|\n");
    MeasureLoad(server, entries);
    MeasureLatency(server, entries);
    MeasureConcurrency(server, 20, 1000);
    return 0;
}
