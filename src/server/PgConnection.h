#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/Secret.h"

// One statement's parameters ($1, $2, ...), each text, bytes sent as binary or null. Values
// reach the server only this way, never inside a statement's text.
class TPgParams {
public:
    TPgParams& Text(std::string value);
    TPgParams& Bytes(std::string_view value);
    TPgParams& Int(std::int64_t value) { return Text(std::to_string(value)); }
    TPgParams& Null();

    int Count() const { return static_cast<int>(values_.size()); }
    // The arrays libpq takes; valid while the parameters live and are not added to.
    const char* const* Values() const;
    const int* Lengths() const { return lengths_.data(); }
    const int* Formats() const { return formats_.data(); }

private:
    std::vector<std::string> values_;
    std::vector<bool> nulls_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
    mutable std::vector<const char*> pointers_;
};

struct TPgResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using TPgResult = std::unique_ptr<PGresult, TPgResultFree>;

// An integer in the server's binary form: big-endian, two, four or eight bytes.
std::int64_t BinaryInteger(std::string_view bytes);

// A value of a result row in binary form: bytes as they are, integers big-endian.
std::string_view CellBytes(const PGresult* result, int row, int column);
inline std::int64_t CellInt(const PGresult* result, int row, int column) {
    return BinaryInteger(CellBytes(result, row, column));
}

// One connection to the server. The connection string is libpq's own (key=value pairs, a URI
// or a service name), so ~/.pgpass and pg_service.conf work as everywhere; a password the
// caller asked the user for is handed to libpq in memory and kept nowhere else (TSecret).
// Unless the string says otherwise, the connection asks for TLS with the server's
// certificate checked and notices a dead network within ten seconds (ConnectionDefaults).
//
// Every failure throws EInOutError: "Server error: " and the server's message, or "Connection
// to the server lost: " and why, after which IsLost() is true until Reconnect().
class TPgConnection {
public:
    explicit TPgConnection(std::string conninfo, TSecret password = {});
    TPgConnection(const TPgConnection&) = delete;
    TPgConnection& operator=(const TPgConnection&) = delete;

    // True when connecting with this string fails only for want of a password.
    static bool AsksForPassword(const std::string& conninfo);
    // True when a server the string names answers at all, whether or not it would let this
    // user in; a few seconds at most for each host.
    static bool AnyServerAnswers(const std::string& conninfo);
    // The string connected with.
    const std::string& ConnInfo() const { return conninfo_; }

    // Runs one statement; `binaryResult` asks for the values in binary form (CellBytes,
    // CellInt). A statement without values may be a script of several.
    TPgResult Exec(const std::string& sql, const TPgParams& params = {}, bool binaryResult = false);
    void ExecScript(const std::string& sql);

    // A second connection to the same server, with the same string and password.
    std::unique_ptr<TPgConnection> Another() const;

    // COPY ... TO STDOUT on each of the connections at once: hands each piece of the data
    // to `take` on this thread, with the index of its statement, while the server sends more.
    using TCopySource = std::pair<TPgConnection*, std::string>;
    static void CopyOut(const std::vector<TCopySource>& sources,
                        const std::function<void(std::size_t, std::string_view)>& take);
    // COPY ... FROM STDIN with all of `data`.
    void CopyIn(const std::string& sql, std::string_view data);

    // Reads what the server has sent without waiting and drops the notifications heard;
    // true when there was at least one.
    bool TakeNotifications();

    bool IsLost() const { return broken_ || PQstatus(connection_.get()) != CONNECTION_OK; }
    // Reads what has come without waiting, so that a connection the server closed between
    // commands is known lost before anything is sent on it. False when it is lost.
    bool CheckAlive();
    // True when the connection was given up because the server stopped answering (see
    // AwaitInput), until Reconnect.
    bool Unanswered() const { return unanswered_; }
    // Connects anew with the same string and password; throws when the server is not there.
    void Reconnect();

    int Socket() const { return PQsocket(connection_.get()); }
    int ServerProcessId() const { return PQbackendPID(connection_.get()); }
    // The database connected to, as the server names it.
    std::string Database() const {
        const char* name = PQdb(connection_.get());
        return name ? name : "";
    }

private:
    struct TFinish {
        void operator()(PGconn* connection) const { PQfinish(connection); }
    };

    void Connect();
    void StartCopy(const std::string& sql, ExecStatusType expected);
    // Hands a COPY TO STDOUT's data to the queue, from a thread of its own.
    void Receive(std::size_t source, class TChunkQueue& chunks);
    // Waits until the server has sent something; throws, the connection lost, when the
    // server has been silent and a new connection finds nothing there.
    void AwaitInput();
    bool ServerAnswers() const;
    bool TlsHoldsInput() const;
    // The statement's next result, waiting as AwaitInput does; none once it is over.
    TPgResult NextResult();
    TPgResult AllResults();
    void FinishCopyOut();
    [[noreturn]] void Fail(const PGresult* result);
    void Check(const PGresult* result, ExecStatusType expected);

    std::string conninfo_;
    TSecret password_;
    std::unique_ptr<PGconn, TFinish> connection_;
    // libpq found the connection unusable while it still says it is up.
    bool broken_ = false;
    bool unanswered_ = false;
};
