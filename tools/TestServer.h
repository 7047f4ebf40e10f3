#pragma once

#include <string>
#include <vector>

// A real PostgreSQL 15 server of the program's own, for tests and benchmarks: a cluster
// made by initdb in a temporary folder, reached by a Unix socket in that folder only, with
// trust for local connections. Under root it runs as "nobody", since initdb and postgres
// refuse root. A watchdog process stops it and removes the folder when the program ends,
// however it ends.
//
// The databases it makes hold the register's schema already; two login roles are members
// of the register's group roles. Failures throw std::runtime_error or EInOutError.
class TTestServer {
public:
    static constexpr const char* kSuperuser = "orvel_test";
    static constexpr const char* kClerk = "orvel_test_clerk";
    static constexpr const char* kReader = "orvel_test_reader";
    // A clerk whom the server asks for a password.
    static constexpr const char* kSecretClerk = "orvel_test_secret";
    static constexpr const char* kSecretPassword = "correct horse battery staple";

    TTestServer();
    // A streaming standby of the primary, made by pg_basebackup from it, on a folder and a
    // socket of its own; it answers reads only until Promote.
    struct TStandbyOf {
        const TTestServer& primary;
    };
    explicit TTestServer(TStandbyOf standby);
    ~TTestServer();
    TTestServer(const TTestServer&) = delete;
    TTestServer& operator=(const TTestServer&) = delete;

    // A new database with the schema applied; its name.
    std::string NewDatabase();
    std::string ConnInfo(const std::string& database, const std::string& user = kSuperuser) const;
    // The server's Unix socket, for a relay in front of it.
    std::string SocketPath() const {
        return folder_ + "/.s.PGSQL." + std::to_string(tcpPort_ == 0 ? 5432 : tcpPort_);
    }
    // From now on the server also listens on 127.0.0.1, at TcpPort, and speaks TLS there with
    // a certificate of its own for "localhost" (Certificate), as an office's server does.
    void ServeTls();
    int TcpPort() const { return tcpPort_; }
    std::string Certificate() const { return folder_ + "/data/server.crt"; }
    // The folder of the socket, as libpq's host.
    const std::string& Host() const { return folder_; }

    // Stops the server (fast shutdown) and starts it again, on the same folder and socket.
    void Stop();
    // Stops the server as a crash would, with a transaction open or not; Start recovers it.
    void Crash();
    void Start();
    // A standby becomes a primary that takes changes, on a timeline of its own.
    void Promote();
    // Every commit waits until a standby has it (synchronous replication), for every role.
    void RequireSynchronousStandby() const;

private:
    void MakeFolder();
    void Run(const std::string& program, const std::vector<std::string>& arguments) const;
    void RunTool(const std::string& path, const std::vector<std::string>& arguments) const;
    static int FreePort();
    void StartWatchdog();
    // Makes the server ask kSecretClerk for a password (SCRAM), and everyone else for none.
    void AskSecretClerkForPassword() const;

    std::string folder_;
    int watchdogPipe_ = -1;
    int watchdog_ = -1;
    int databases_ = 0;
    int tcpPort_ = 0;  // none: the Unix socket only
};
