#include "tools/TestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "server/SharedRegister.h"

extern char** environ;

namespace {

constexpr const char* kBin = "/usr/lib/postgresql/15/bin/";

const passwd& Nobody() {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        throw std::runtime_error("no user nobody to run the test server as");
    }
    return *nobody;
}

// Under root: the prefix that runs a program as "nobody", who owns the server's folder.
std::vector<std::string> Unprivileged() {
    if (::geteuid() != 0) {
        return {};
    }
    return {"/usr/bin/setpriv", "--reuid=" + std::to_string(Nobody().pw_uid),
            "--regid=" + std::to_string(Nobody().pw_gid), "--clear-groups"};
}

pid_t Spawn(const std::vector<std::string>& argv, const posix_spawn_file_actions_t* actions) {
    std::vector<char*> pointers;
    for (const std::string& argument : argv) {
        pointers.push_back(const_cast<char*>(argument.c_str()));
    }
    pointers.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, pointers[0], actions, nullptr, pointers.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    return pid;
}

}  // namespace

void TTestServer::Run(const std::string& program, const std::vector<std::string>& arguments) const {
    RunTool(std::string(kBin) + program, arguments);
}

void TTestServer::RunTool(const std::string& path,
                          const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = Unprivileged();
    argv.push_back(path);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    // The tools' chatter goes to a file in the folder, for when a start fails.
    ::posix_spawn_file_actions_addopen(&actions, 1, (folder_ + "/tools.log").c_str(),
                                       O_WRONLY | O_CREAT | O_APPEND, 0644);
    ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const pid_t pid = Spawn(argv, &actions);
    ::posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error(path + " failed; see " + folder_ + "/tools.log");
    }
}

void TTestServer::StartWatchdog() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot make the watchdog's pipe");
    }
    // It waits for the end of its input, which comes when this program closes the pipe or
    // ends; no other process holds the pipe's writing end.
    std::string stop;
    for (const std::string& part : Unprivileged()) {
        stop += part + " ";
    }
    const std::string script = "cat >/dev/null; " + stop + kBin +
                               "pg_ctl -D \"$1/data\" -m immediate -w stop >/dev/null 2>&1; "
                               "rm -rf \"$1\"";
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    watchdog_ = Spawn({"/bin/sh", "-c", script, "sh", folder_}, &actions);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    watchdogPipe_ = ends[1];
}

void TTestServer::MakeFolder() {
    std::string pattern = std::filesystem::temp_directory_path() / "orvel-pg-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create the server's folder");
    }
    folder_ = pattern;
    if (::geteuid() == 0 && ::chown(folder_.c_str(), Nobody().pw_uid, Nobody().pw_gid) != 0) {
        throw std::runtime_error("cannot give the server's folder to nobody");
    }
    StartWatchdog();
}

// The primary's databases, roles and settings come with the copy; initdb's rules let the
// local superuser replicate.
TTestServer::TTestServer(TStandbyOf standby) {
    MakeFolder();
    Run("pg_basebackup",
        {"-h", standby.primary.folder_, "-U", kSuperuser, "-D", folder_ + "/data",
         "--write-recovery-conf", "--wal-method=stream", "--checkpoint=fast", "--no-sync"});
    Start();
}

void TTestServer::Promote() {
    Run("pg_ctl", {"-D", folder_ + "/data", "-w", "promote"});
}

void TTestServer::RequireSynchronousStandby() const {
    TPgConnection admin(ConnInfo("postgres"));
    // The server starts with synchronous_commit off; a setting for every role outranks that.
    admin.Exec("ALTER SYSTEM SET synchronous_standby_names = '*'");
    admin.Exec("ALTER ROLE ALL SET synchronous_commit = on");
    admin.Exec("SELECT pg_reload_conf()");
}

TTestServer::TTestServer() {
    MakeFolder();
    Run("initdb", {"-D", folder_ + "/data", "-U", kSuperuser, "--auth=trust", "--encoding=UTF8",
                   "--locale=C", "--no-sync", "--no-instructions"});
    AskSecretClerkForPassword();
    Start();
    TPgConnection(ConnInfo("postgres")).Exec("CREATE DATABASE orvel_template");
    InitServer(ConnInfo("orvel_template"));
    TPgConnection admin(ConnInfo("postgres"));
    admin.ExecScript(std::string("CREATE ROLE ") + kClerk + " LOGIN IN ROLE orvel_clerk; " +
                     "CREATE ROLE " + kReader + " LOGIN IN ROLE orvel_reader; " + "CREATE ROLE " +
                     kSecretClerk + " LOGIN IN ROLE orvel_clerk");
    // ALTER ROLE takes no parameters: the server quotes the password itself.
    admin.Exec("SELECT set_config('orvel_test.password', $1, false)",
               TPgParams().Text(kSecretPassword));
    admin.ExecScript(std::string("DO $$ BEGIN EXECUTE format('ALTER ROLE ") + kSecretClerk +
                     " PASSWORD %L', current_setting('orvel_test.password')); END $$");
}

void TTestServer::AskSecretClerkForPassword() const {
    const std::string hba = folder_ + "/data/pg_hba.conf";
    std::ifstream in(hba);
    const std::string rules{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The first line that matches decides.
    std::ofstream out(hba, std::ios::trunc);
    out << "local all " << kSecretClerk << " scram-sha-256\n" << rules;
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + hba);
    }
}

void TTestServer::Start() {
    const std::string listen =
        tcpPort_ == 0 ? "-c listen_addresses=''"
                      : "-c listen_addresses=127.0.0.1 -c port=" + std::to_string(tcpPort_);
    Run("pg_ctl", {"-D", folder_ + "/data", "-l", folder_ + "/server.log", "-w", "-o",
                   listen + " -c unix_socket_directories=" + folder_ +
                       " -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
                       " -c max_connections=300",
                   "start"});
}

// A certificate of its own for "localhost", which the clients check against itself.
void TTestServer::ServeTls() {
    const std::string data = folder_ + "/data";
    RunTool("/usr/bin/openssl",
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
             "/CN=localhost", "-addext", "subjectAltName=DNS:localhost", "-keyout",
             data + "/server.key", "-out", data + "/server.crt"});
    RunTool("/bin/chmod", {"600", data + "/server.key"});
    std::ofstream conf(data + "/postgresql.conf", std::ios::app);
    conf << "ssl = on\n";
    if (!conf.flush()) {
        throw std::runtime_error("cannot write " + data + "/postgresql.conf");
    }
    tcpPort_ = FreePort();
    Stop();
    Start();
}

int TTestServer::FreePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool found = ::bind(probe, reinterpret_cast<const sockaddr*>(&address), size) == 0 &&
                       ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    ::close(probe);
    if (!found) {
        throw std::runtime_error("no free port for the test server");
    }
    return ntohs(address.sin_port);
}

void TTestServer::Stop() {
    Run("pg_ctl", {"-D", folder_ + "/data", "-m", "fast", "-w", "stop"});
}

// Immediate shutdown: every server process quits at once, nothing is written on the way out,
// and the next start recovers from the write-ahead log, as after a crash.
void TTestServer::Crash() {
    Run("pg_ctl", {"-D", folder_ + "/data", "-m", "immediate", "-w", "stop"});
}

TTestServer::~TTestServer() {
    ::close(watchdogPipe_);
    int status = 0;
    ::waitpid(watchdog_, &status, 0);
}

std::string TTestServer::NewDatabase() {
    const std::string name = "register_" + std::to_string(++databases_);
    TPgConnection(ConnInfo("postgres"))
        .Exec("CREATE DATABASE " + name + " TEMPLATE orvel_template");
    // A copy takes the template's tables but not its settings and rights as a database; the
    // checkpoint keeps them through a crash of a server that commits without waiting.
    InitServer(ConnInfo(name));
    TPgConnection(ConnInfo(name)).Exec("CHECKPOINT");
    return name;
}

std::string TTestServer::ConnInfo(const std::string& database, const std::string& user) const {
    const std::string port = tcpPort_ == 0 ? "" : " port=" + std::to_string(tcpPort_);
    return "host=" + folder_ + port + " dbname=" + database + " user=" + user;
}
