#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/EntryChange.h"
#include "registry/AutoArray.h"
#include "registry/Change.h"
#include "server/PgConnection.h"
#include "server/RegisterMirror.h"
#include "server/ServerChange.h"

class TProgress;

// The shared register on a PostgreSQL server, as one client sees it.
//
//   TSharedRegister shared("service=orvel");        // or "host=... dbname=...", a URI
//   shared.Load();                                   // the whole register, by COPY
//   shared.Register();                               // what the table shows
//   switch (shared.Commit(change, NewChangeId())) { ... }
//   // when Socket() becomes readable (QSocketNotifier), or from time to time:
//   if (shared.Fetch()) { /* show Register() anew */ }
//
// Every change is one transaction on the server. A change by record number (Edit, Delete,
// Put, Insert, Reorder) names the rows that were under those numbers here, with the
// versions seen; if another client has changed or deleted them meanwhile, nothing changes,
// Commit says Conflict and the copy here is brought up to date ("Запись N изменена другим
// пользователем. Таблица обновлена."). After every Commit and Fetch, Register() holds what
// the server holds.
//
// Every failure throws EInOutError (code kServerError) and changes nothing here: a lost
// connection ("Connection to the server lost: ..."), a change that the user's role may not
// make ("The server refuses this user the change: ..."). The next call connects anew, and
// checks that the server still holds the history the copy here follows; a
// change retried with the same id after a lost acknowledgement is made once only. A Commit
// whose connection broke finds out on a new one whether the server made the change before
// the break, and says Applied when it did; a break after the COMMIT never fails the change.
enum class TCommitResult {
    Applied,          // made now, or found made already under the same change id
    Conflict,         // another client changed or deleted the entry meanwhile; nothing changed
    NothingToChange,  // no entry, key or order to work on here, as ApplyChange finds it
    ServerChanged,    // the server reached anew holds another history; nothing changed, the
                      // copy here was loaded anew
};

// The version of the server's schema that this program makes and works with.
extern const int kServerSchemaVersion;

// A new change id (a random UUID); one per command, kept for its retries.
std::string NewChangeId();

// Creates or checks the register's tables and roles in the database (the schema file
// installed as /usr/share/orvel/orvel-server.sql); harmless on a database already at this
// schema version.
void InitServer(const std::string& conninfo, TSecret password = {});

// The server's register as one snapshot read: the entries in order, with their rows' ids and
// versions, and the last change of the log they hold.
struct TSharedRows {
    Torvel registry;
    std::vector<std::int64_t> ids;
    std::vector<std::int64_t> versions;
    std::int64_t lastSeen = 0;
    std::string lastSeenId;  // that change's id; none before the first
};

// What the server said since the last seen change: read on any thread while nothing changes
// the copy here (ReadNews, Send), then taken into it on the thread that owns it (TakeNews,
// Complete), so that a window's thread never waits on the network.
struct TServerNews {
    TPgResult log;                    // the log's rows since the last seen change, or
    std::optional<TSharedRows> rows;  // the whole register, read anew
    bool anotherHistory = false;      // the server is not the one the copy followed
};

// A change sent: what the server did with it, and what it said after.
struct TSentChange {
    TCommitResult result = TCommitResult::NothingToChange;
    TServerNews news;
    bool behind = false;  // made, but what came after it could not be read
};

class TSharedRegister {
public:
    // The copy here is kept in `registry`, which must outlive this object, or in one of its
    // own where none is given.
    explicit TSharedRegister(std::string conninfo, TSecret password = {},
                             Torvel* registry = nullptr);

    // Replaces the copy here with the server's whole register.
    void Load();
    // Load in two steps: the server's register read, which touches nothing but the
    // connection (for a thread of its own while nothing else uses it), and the copy here
    // replaced by it. Reports the entries read.
    TSharedRows ReadAll(TProgress* progress);
    void Install(TSharedRows rows);
    // Makes the change on the server and brings the copy here up to date: Send, then
    // Complete.
    TCommitResult Commit(const TChange& change, const std::string& changeId);
    // Makes the change on the server, reading the copy here but changing nothing in it.
    TSentChange Send(const TChange& change, const std::string& changeId);
    TCommitResult Complete(TSentChange sent);
    // Fetch in two steps: the news read, touching nothing but the connection, then taken in
    // (true when the copy here changed). A log the copy cannot follow leaves it Behind, and
    // the next ReadNews reads the register anew.
    TServerNews ReadNews();
    bool TakeNews(TServerNews news);
    // Applies the changes other clients have made since the last seen; true when any, or
    // when the copy here was behind.
    bool Fetch();
    // True when a change was made on the server but the copy here could not follow it (the
    // connection broke after the COMMIT): the next Fetch brings it up to date.
    bool Behind() const { return behind_; }
    // True once after Commit or Fetch found, on a connection made anew, a server that is not
    // the one whose changes the copy here holds (a standby promoted behind it, another
    // cluster), and loaded the register anew from it.
    bool TakeServerSwitched() { return std::exchange(switched_, false); }

    // Every change of the server's log that touched the entry at `index` here, newest first:
    // its own, and the orders of the whole register made while it was there.
    std::vector<TEntryChange> History(std::int32_t index);

    // False for a user whose role may only read (orvel_reader).
    bool CanChange();
    // Copies a folder's register into the server's register, which must be empty; the copy
    // here follows at the next Fetch. Touches nothing but the connection.
    void Upload(const Torvel& source);
    // Writes "baza.txt" and "typefile" of the register into the folder, as a folder's Save;
    // reads only the copy here, so it may run on a thread of its own while nothing changes it.
    void SaveCopy(const std::string& folder, TProgress* progress = nullptr) const;

    const Torvel& Register() const { return mirror_.Register(); }
    // False when the connection is known lost; asks nothing of the server.
    bool Alive() { return connection_.CheckAlive(); }
    // The connection string it was made with.
    const std::string& ConnInfo() const { return connection_.ConnInfo(); }
    // The database's name, as the server knows it.
    std::string Database() const;
    // The number of the last change of the server's log that the copy here holds.
    std::int64_t LastSeen() const { return lastSeen_; }
    // Readable when the server has news; -1 while no connection is up. A new connection
    // after a break has a socket of its own: watch the one this gives after each call.
    int Socket() const { return connection_.Socket(); }
    int ServerProcessId() const { return connection_.ServerProcessId(); }

private:
    struct TSnapshot {
        std::int64_t lastSeq = 0;
        std::int64_t pages = 0;
    };

    // Connects anew after a break; marks the copy here stale when the server is not the one
    // whose changes it holds.
    void EnsureConnected();
    std::string SystemIdentifier();
    bool SameHistory();
    std::string ChangeIdAt(std::int64_t seq);
    // Begins a read-only transaction on the connection, and on `helper` (made here) as well
    // when the register is large, both seeing the same register.
    TSnapshot BeginSnapshot(std::unique_ptr<TPgConnection>& helper);
    // Throws unless the database holds the register at this program's schema version.
    void CheckSchemaVersion();
    std::uint64_t ExpectedEntries();
    std::vector<std::int64_t> ReadOrder();
    void Listen();
    std::optional<TServerChange> Plan(const TChange& change, const std::string& changeId) const;
    // The Sort's order, sent from here, kept so that its Undo takes it back whatever came
    // after it (TOrderSent).
    void Remember(const TServerChange& sort);
    const std::vector<std::int64_t>* TakenBack(const std::vector<std::uint32_t>& order,
                                               std::int64_t& seen) const;
    // Whether the change is in the server's log, asked on a connection made anew; false
    // where the server cannot be asked.
    bool FoundInLog(const std::string& changeId);
    // The whole register read anew, for a copy that cannot follow the log.
    TServerNews ReadAnew();
    bool ApplyLogRow(const PGresult* log, int row);

    // A Sort sent from here: the ids of the order it sent and of the order it replaced, as
    // the copy held them after change `seen`. The Undo of the Sort is a Reorder by the
    // indices of the sorted copy; sent as the replaced ids made after `seen`, it takes the
    // Sort back on the server even when the copy has taken other clerks' changes since.
    struct TOrderSent {
        std::vector<std::int64_t> sent;
        std::vector<std::int64_t> replaced;
        std::int64_t seen = 0;
    };

    TPgConnection connection_;
    std::deque<TOrderSent> ordersSent_;  // the last few, newest first
    std::unique_ptr<Torvel> ownRegistry_;
    TRegisterMirror mirror_;
    std::int64_t lastSeen_ = 0;
    std::string lastSeenId_;  // the id of that change
    std::string systemId_;    // the cluster's, as last connected
    bool behind_ = false;
    bool stale_ = false;      // the copy here is of another history than the server's
    bool switched_ = false;   // loaded anew from another history, not yet told
    bool reloadDue_ = false;  // the log cannot be followed: the register is read anew
};
