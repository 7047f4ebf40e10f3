/*
 * Turns the program's arguments into one TCommandLine value, and holds the text of --help.
 * ReadCommandLine walks the arguments in order: an option it knows or refuses returns at once,
 * while other arguments are gathered as paths, and a single path goes through RunIn. Failures
 * travel as values too, built by Refuse, so nothing here prints or exits and the caller picks the
 * stream and the status. The disk is only questioned, through stat, access and realpath.
 */
#include "app/CommandLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "files/Files.h"
#include "os/Paths.h"

namespace {

TCommandLine Refuse(const std::string& path, const std::string& why) {
    return {.kind = TCommandLine::TKind::Refused,
            .folder = {},
            .connection = {},
            .message = path + ": " + why};
}

// `--server CONNINFO` or `--init-server CONNINFO`, alone on the line.
TCommandLine OnServer(TCommandLine::TKind kind, const std::string& option,
                      const std::vector<std::string>& arguments, std::size_t at) {
    // An empty connection cannot be passed on: main tells a server run from a folder run by
    // whether `connection` is empty, so `--server ""` would quietly start on a folder.
    if (at + 1 >= arguments.size() || arguments[at + 1].empty()) {
        return Refuse(option, "a connection string, URI or service name is wanted (try --help)");
    }
    // With the value known to follow, a count of two also proves that the option came first. `cars
    // --server X` has three arguments and is refused, as is `--server X --help`, since the option
    // returns before the rest is read.
    if (arguments.size() != 2) {
        return Refuse(option, "takes its connection alone, with no folder or file (try --help)");
    }
    return {.kind = kind, .folder = {}, .connection = arguments[at + 1], .message = {}};
}

// Takes a folder, or the register file standing for its folder, and gives back the folder's
// resolved path. stat follows links, so a link to a folder counts as a folder.
TCommandLine RunIn(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return Refuse(path, std::strerror(errno));
    }
    std::string folder = path;
    if (!S_ISDIR(info.st_mode)) {
        if (BaseNameOf(path) != kBaseFileName) {
            return Refuse(path, std::string("not a folder, and not a register file named \"") +
                                    kBaseFileName + "\"");
        }
        folder = FolderOf(path);
    }
    // The folder is searched by every Open and Save: one that may not be entered would fail
    // them all.
    if (::access(folder.c_str(), X_OK) != 0) {
        return Refuse(folder, std::strerror(errno));
    }
    // realpath fills a buffer of the caller's, which must hold PATH_MAX bytes. The result is
    // absolute, so it still names the same folder if the working directory changes later.
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr) {
        return Refuse(folder, std::strerror(errno));
    }
    return {.kind = TCommandLine::TKind::Run, .folder = resolved, .connection = {}, .message = {}};
}

}  // namespace

TCommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
    std::vector<std::string> paths;
    // Cleared by the first "--", after which everything is a path: `-- -old` opens a folder called
    // "-old".
    bool options = true;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "--help" || argument == "-h")) {
            return {
                .kind = TCommandLine::TKind::Help, .folder = {}, .connection = {}, .message = {}};
        } else if (options && argument == "--version") {
            return {.kind = TCommandLine::TKind::Version,
                    .folder = {},
                    .connection = {},
                    .message = {}};
        } else if (options && argument == "--server") {
            return OnServer(TCommandLine::TKind::Run, argument, arguments, at);
        } else if (options && argument == "--init-server") {
            return OnServer(TCommandLine::TKind::InitServer, argument, arguments, at);
        } else if (options && argument == "--verify-log") {
            // The size test keeps front() off an empty argument and lets a lone "-" through as a
            // path.
            return OnServer(TCommandLine::TKind::VerifyLog, argument, arguments, at);
        } else if (options && argument.size() > 1 && argument.front() == '-') {
            return Refuse(argument, "unknown option (try --help)");
        } else {
            paths.push_back(argument);
        }
    }
    if (paths.size() > 1) {
        return Refuse(paths[1], "one folder or file only (try --help)");
    }
    if (paths.empty()) {
        // The defaults stand for a run on the working folder.
        return {};
    }
    // Quoted in the message, because an empty name would leave nothing to see before the colon.
    if (paths.front().empty()) {
        return Refuse("\"\"", "an empty name");
    }
    return RunIn(paths.front());
}

std::string UsageText(const std::string& program) {
    return "Usage: " + program +
           " [FOLDER | FILE]\n"
           "   or: " +
           program +
           " --server CONNINFO | --init-server CONNINFO | --verify-log CONNINFO\n"
           "Keeps the register of motor vehicles and their owners in the files baza.txt and\n"
           "typefile of a folder, or in a register that an office shares on a PostgreSQL server.\n"
           "\n"
           "  FOLDER                 the register's folder\n"
           "  FILE                   the register's baza.txt, standing for its folder\n"
           "  --server CONNINFO      work on the shared register of that database\n"
           "  --init-server CONNINFO give that database the shared register's tables and roles\n"
           "  --verify-log CONNINFO  check the hash chain of that register's log and its entries\n"
           "  --help                 print this text and exit\n"
           "  --version              print the version and exit\n"
           "\n"
           "CONNINFO is a PostgreSQL connection string (\"host=... dbname=...\"), URI\n"
           "(postgresql://...) or service (\"service=office\"); passwords come from ~/.pgpass or\n"
           "are asked for. Without FOLDER, FILE or --server the register is the one of the\n"
           "current folder.\n"
           "Exit status: 0; 1 when --init-server fails or --verify-log finds the log broken or\n"
           "cannot read it; 2 when the arguments cannot be used.\n";
}
