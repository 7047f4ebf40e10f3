#include "server/PgConnection.h"

#include <arpa/inet.h>
#include <openssl/ssl.h>
#include <poll.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <thread>
#include <utility>

#include "os/InOutError.h"
#include "server/ChunkQueue.h"
#include "server/ConnectionString.h"

TPgParams& TPgParams::Text(std::string value) {
    lengths_.push_back(static_cast<int>(value.size()));
    values_.push_back(std::move(value));
    nulls_.push_back(false);
    formats_.push_back(0);
    return *this;
}

TPgParams& TPgParams::Bytes(std::string_view value) {
    values_.emplace_back(value);
    nulls_.push_back(false);
    lengths_.push_back(static_cast<int>(value.size()));
    formats_.push_back(1);
    return *this;
}

TPgParams& TPgParams::Null() {
    values_.emplace_back();
    nulls_.push_back(true);
    lengths_.push_back(0);
    formats_.push_back(0);
    return *this;
}

const char* const* TPgParams::Values() const {
    pointers_.clear();
    for (std::size_t i = 0; i < values_.size(); ++i) {
        pointers_.push_back(nulls_[i] ? nullptr : values_[i].data());
    }
    return pointers_.data();
}

std::string_view CellBytes(const PGresult* result, int row, int column) {
    return {PQgetvalue(result, row, column),
            static_cast<std::size_t>(PQgetlength(result, row, column))};
}

std::int64_t BinaryInteger(std::string_view bytes) {
    std::uint64_t value = 0;
    for (const char byte : bytes) {
        value = (value << 8) | static_cast<unsigned char>(byte);
    }
    // A narrower integer is sign-extended from its own width.
    const std::size_t bits = bytes.size() * 8;
    if (bits > 0 && bits < 64 && (value >> (bits - 1)) != 0) {
        value |= ~std::uint64_t{0} << bits;
    }
    return static_cast<std::int64_t>(value);
}

namespace {

std::string Trimmed(const char* message) {
    std::string text = message != nullptr ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// The program's defaults first, then the string (expanded as libpq expands a dbname: key=value,
// URI or service), which overrides them, then the options given here and a password, which
// override what the string says.
class TConnectParams {
public:
    TConnectParams(const std::string& conninfo, std::vector<TConnectionOption> given,
                   const std::string& password = {})
        : defaults_(ConnectionDefaults(conninfo)), given_(std::move(given)) {
        Add(defaults_);
        keys_.insert(keys_.end(), {"dbname", "fallback_application_name"});
        values_.insert(values_.end(), {conninfo.c_str(), "orvel"});
        Add(given_);
        if (!password.empty()) {
            keys_.push_back("password");
            values_.push_back(password.c_str());
        }
        keys_.push_back(nullptr);
        values_.push_back(nullptr);
    }

    const char* const* Keys() const { return keys_.data(); }
    const char* const* Values() const { return values_.data(); }

private:
    void Add(const std::vector<TConnectionOption>& options) {
        for (const auto& [keyword, value] : options) {
            keys_.push_back(keyword.c_str());
            values_.push_back(value.c_str());
        }
    }

    std::vector<TConnectionOption> defaults_;
    std::vector<TConnectionOption> given_;
    std::vector<const char*> keys_;
    std::vector<const char*> values_;
};

PGconn* ConnectWith(const std::string& conninfo, const std::string& password) {
    const TConnectParams params(conninfo, {}, password);
    return PQconnectdbParams(params.Keys(), params.Values(), 1);
}

// A quick question, each host given two seconds at most.
bool Answers(const std::string& conninfo, std::vector<TConnectionOption> given) {
    given.emplace_back("connect_timeout", "2");
    const TConnectParams params(conninfo, std::move(given));
    return PQpingParams(params.Keys(), params.Values(), 1) != PQPING_NO_RESPONSE;
}

}  // namespace

TPgConnection::TPgConnection(std::string conninfo, TSecret password)
    : conninfo_(std::move(conninfo)), password_(std::move(password)) {
    Connect();
}

void TPgConnection::Connect() {
    connection_.reset(ConnectWith(conninfo_, password_.Text()));
    if (connection_ == nullptr) {
        throw EInOutError::Server("Cannot connect to the server: out of memory");
    }
    if (PQstatus(connection_.get()) != CONNECTION_OK) {
        throw EInOutError::Server("Cannot connect to the server: " +
                                  Trimmed(PQerrorMessage(connection_.get())));
    }
}

bool TPgConnection::AsksForPassword(const std::string& conninfo) {
    const std::unique_ptr<PGconn, TFinish> probe(ConnectWith(conninfo, {}));
    return probe != nullptr && PQstatus(probe.get()) != CONNECTION_OK &&
           PQconnectionNeedsPassword(probe.get()) != 0;
}

bool TPgConnection::CheckAlive() {
    if (IsLost()) {
        return false;
    }
    // A server that goes away says goodbye, then closes: what came is read, and a close
    // behind it is seen on the socket.
    pollfd socket{PQsocket(connection_.get()), POLLIN | POLLRDHUP, 0};
    if (PQconsumeInput(connection_.get()) == 0 || ::poll(&socket, 1, 0) < 0 ||
        (socket.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) {
        broken_ = true;
    }
    return !IsLost();
}

void TPgConnection::Reconnect() {
    broken_ = false;
    unanswered_ = false;
    PQreset(connection_.get());
    if (PQstatus(connection_.get()) != CONNECTION_OK) {
        throw EInOutError::Server("Cannot connect to the server: " +
                                  Trimmed(PQerrorMessage(connection_.get())));
    }
}

void TPgConnection::Fail(const PGresult* result) {
    // Every error of the server's own has a code; one without is libpq's: the connection
    // broke, whatever its status says.
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state == nullptr) {
        broken_ = true;
    }
    if (IsLost()) {
        throw EInOutError::Server("Connection to the server lost: " +
                                  Trimmed(PQerrorMessage(connection_.get())));
    }
    const char* primary =
        result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const std::string message =
        primary != nullptr ? Trimmed(primary) : Trimmed(PQerrorMessage(connection_.get()));
    if (std::strcmp(state, "42501") == 0) {
        throw EInOutError::Server("The server refuses this user the change: " + message);
    }
    throw EInOutError::Server("Server error: " + message);
}

void TPgConnection::Check(const PGresult* result, ExecStatusType expected) {
    if (result == nullptr || PQresultStatus(result) != expected) {
        Fail(result);
    }
}

// Waits for the server's answer without end while it is there: a long statement, or one
// that waits for another client's lock, is silent. Once it has been silent for a while, a new
// connection to the same host asks whether the server answers at all; where nothing does (a
// dead network, a stopped machine, a black hole in between), the connection is lost.
void TPgConnection::AwaitInput() {
    constexpr int kSilenceMs = 3000;
    for (;;) {
        // TLS may hold an answer already read off the socket, which the socket no longer
        // shows (as libpq's own wait knows).
        if (TlsHoldsInput()) {
            return;
        }
        pollfd socket{PQsocket(connection_.get()), POLLIN, 0};
        const int ready = ::poll(&socket, 1, kSilenceMs);
        if (ready > 0 || (ready < 0 && errno != EINTR)) {
            return;  // what came, or what went wrong, libpq reads and tells
        }
        if (ready == 0 && !ServerAnswers()) {
            broken_ = true;
            unanswered_ = true;
            throw EInOutError::Server("Connection to the server lost: the server does not answer");
        }
    }
}

bool TPgConnection::TlsHoldsInput() const {
    auto* tls = static_cast<SSL*>(PQsslStruct(connection_.get(), "OpenSSL"));
    return tls != nullptr && SSL_pending(tls) > 0;
}

bool TPgConnection::ServerAnswers() const {
    // The server of this connection alone, not the next host of a multi-host string.
    std::vector<TConnectionOption> here{{"host", PQhost(connection_.get())},
                                        {"port", PQport(connection_.get())}};
    const char* address = PQhostaddr(connection_.get());
    if (address != nullptr && *address != '\0') {
        here.emplace_back("hostaddr", address);
    }
    return Answers(conninfo_, std::move(here));
}

bool TPgConnection::AnyServerAnswers(const std::string& conninfo) {
    return Answers(conninfo, {});
}

TPgResult TPgConnection::NextResult() {
    while (PQisBusy(connection_.get()) != 0) {
        AwaitInput();
        if (PQconsumeInput(connection_.get()) == 0) {
            Fail(nullptr);
        }
    }
    return TPgResult(PQgetResult(connection_.get()));
}

// The first result that failed, else the last one; the statement is over when it returns.
TPgResult TPgConnection::AllResults() {
    TPgResult kept;
    bool failed = false;
    while (TPgResult next = NextResult()) {
        if (!failed) {
            const ExecStatusType status = PQresultStatus(next.get());
            failed = status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK;
            kept = std::move(next);
        }
    }
    return kept;
}

TPgResult TPgConnection::Exec(const std::string& sql, const TPgParams& params, bool binaryResult) {
    if (PQsendQueryParams(connection_.get(), sql.c_str(), params.Count(), nullptr, params.Values(),
                          params.Lengths(), params.Formats(), binaryResult ? 1 : 0) == 0) {
        Fail(nullptr);
    }
    TPgResult result = AllResults();
    const ExecStatusType status =
        result != nullptr ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        Fail(result.get());
    }
    return result;
}

void TPgConnection::ExecScript(const std::string& sql) {
    // A script holds no values; the simple protocol runs all of its statements.
    if (PQsendQuery(connection_.get(), sql.c_str()) == 0) {
        Fail(nullptr);
    }
    const TPgResult result = AllResults();
    Check(result.get(), PGRES_COMMAND_OK);
}

std::unique_ptr<TPgConnection> TPgConnection::Another() const {
    return std::make_unique<TPgConnection>(conninfo_, password_);
}

// The COPY's first result comes as the server starts sending; the data follow it.
void TPgConnection::StartCopy(const std::string& sql, ExecStatusType expected) {
    if (PQsendQuery(connection_.get(), sql.c_str()) == 0) {
        Fail(nullptr);
    }
    const TPgResult start = NextResult();
    Check(start.get(), expected);
}

void TPgConnection::Receive(std::size_t source, TChunkQueue& chunks) {
    // The server sends a row at a time; they travel on in chunks of many.
    constexpr std::size_t kChunkBytes = 1 << 20;
    TChunk chunk{.source = source, .bytes = {}};
    char* buffer = nullptr;
    int length = 0;
    try {
        while ((length = PQgetCopyData(connection_.get(), &buffer, 1)) >= 0) {
            if (length == 0) {
                AwaitInput();
                if (PQconsumeInput(connection_.get()) == 0) {
                    break;  // the end tells why
                }
                continue;
            }
            chunk.bytes.append(buffer, static_cast<std::size_t>(length));
            PQfreemem(buffer);
            if (chunk.bytes.size() >= kChunkBytes) {
                chunks.Push(std::move(chunk));
                chunk = TChunk{.source = source, .bytes = {}};
            }
        }
    } catch (const EInOutError&) {
        // The connection is lost: the end of the copy says so.
    }
    chunks.Push(std::move(chunk));
    chunks.Close();
}

void TPgConnection::FinishCopyOut() {
    if (broken_) {
        Fail(nullptr);
    }
    const TPgResult end = NextResult();
    // What follows the copy's result is the end of the statement.
    while (NextResult() != nullptr) {
    }
    Check(end.get(), PGRES_COMMAND_OK);
}

void TPgConnection::CopyOut(const std::vector<TCopySource>& sources,
                            const std::function<void(std::size_t, std::string_view)>& take) {
    for (const auto& [connection, sql] : sources) {
        connection->StartCopy(sql, PGRES_COPY_OUT);
    }
    // Each connection receives on a thread of its own while this one takes what came, so
    // that the servers' work and ours overlap.
    TChunkQueue chunks(4 * sources.size(), sources.size());
    std::vector<std::thread> receivers;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        receivers.emplace_back([&sources, &chunks, i] { sources[i].first->Receive(i, chunks); });
    }
    // A failure of `take` waits until the copies are over, so the connections stay usable.
    std::exception_ptr failure;
    while (std::optional<TChunk> chunk = chunks.Pop()) {
        if (failure == nullptr) {
            try {
                take(chunk->source, chunk->bytes);
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    for (std::thread& receiver : receivers) {
        receiver.join();
    }
    for (const auto& source : sources) {
        try {
            source.first->FinishCopyOut();
        } catch (...) {
            failure = failure != nullptr ? failure : std::current_exception();
        }
    }
    if (failure != nullptr) {
        std::rethrow_exception(failure);
    }
}

void TPgConnection::CopyIn(const std::string& sql, std::string_view data) {
    StartCopy(sql, PGRES_COPY_IN);
    constexpr std::size_t kPiece = 1 << 20;
    for (std::size_t at = 0; at < data.size(); at += kPiece) {
        const std::size_t size = std::min(kPiece, data.size() - at);
        if (PQputCopyData(connection_.get(), data.data() + at, static_cast<int>(size)) != 1) {
            Fail(nullptr);
        }
    }
    if (PQputCopyEnd(connection_.get(), nullptr) != 1) {
        Fail(nullptr);
    }
    const TPgResult end = NextResult();
    Check(end.get(), PGRES_COMMAND_OK);
    while (NextResult() != nullptr) {
    }
}

bool TPgConnection::TakeNotifications() {
    if (PQconsumeInput(connection_.get()) == 0) {
        Fail(nullptr);
    }
    bool heard = false;
    while (PGnotify* notify = PQnotifies(connection_.get())) {
        PQfreemem(notify);
        heard = true;
    }
    return heard;
}
