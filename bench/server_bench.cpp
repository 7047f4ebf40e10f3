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
        return TChange::Sort(static_cast<std::int32_t>(1 + random() % 4));
    }
    if (roll < 27) {
        return TChange::Add({"Model " + mark, "Серый", "А" + mark, "77", "2021", "Клерк " + mark,
                             "Иван", "Адрес " + mark});
    }
    if (roll < 45) {
        return TChange::Delete(static_cast<std::int32_t>(1 + random() % count));
    }
    return TChange::Edit(static_cast<std::int32_t>(random() % count),
                         {"", "Цвет " + mark, "", "", "", "", "", "Улица " + mark});
}

void MeasureConcurrency(TTestServer& server) {
    constexpr int kClients = 20;
    constexpr int kChanges = 1000;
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
    for (int c = 0; c < kClients; ++c) {
        clients.push_back(std::make_unique<TSharedRegister>(conninfo));
        clients.back()->Load();
    }
    std::vector<TClientTally> tallies(kClients);
    std::atomic<int> failures{0};
    const auto start = TWallClock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        threads.emplace_back([&, c] {
            std::mt19937 random(static_cast<unsigned>(100 + c));
            TSharedRegister& client = *clients[static_cast<std::size_t>(c)];
            try {
                for (int step = 0; step < kChanges; ++step) {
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
    const double seconds = MsSince(start) / 1e3;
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
        failures == 0 && clientsEqual == kClients && replayEqual && logged == sum.applied;
    std::printf(
        "\n%d clients x %d random changes at once (edit 55 %%, add 25 %%, delete 18 %%, "
        "sort 2 %%) on a register of 1,000 entries:\n",
        kClients, kChanges);
    std::printf(
        "- %d made, %d refused as changed by another client, %d found nothing to "
        "change; %d errors; %.2f s, %.0f changes made per second (%.0f commands per "
        "second)\n",
        sum.applied, sum.conflicts, sum.nothing, failures.load(), seconds, sum.applied / seconds,
        (kClients * kChanges) / seconds);
    std::printf(
        "- the log holds %lld changes (the clients were told of %d); %d of %d clients' "
        "final copies equal the server's; the serial replay of the log %s the "
        "server's register (%d entries)\n",
        static_cast<long long>(logged), sum.applied, clientsEqual, kClients,
        replayEqual ? "equals" : "DIFFERS FROM", fresh.Register().Count());
    std::printf("- no lost update: %s\n", ok ? "yes" : "NO");
    if (!ok) {
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::int64_t entries = argc > 1 ? std::atoll(argv[1]) : 1'000'000;
    TTestServer server;
    std::printf("| operation | ours (ms) | compared with | peer (ms) | ours / peer | target |\n");
    std::printf("|---|---|---|---|---|---|\n");
    MeasureLoad(server, entries);
    MeasureLatency(server, entries);
    MeasureConcurrency(server);
    return 0;
}
