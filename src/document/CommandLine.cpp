/*
 * Turns the program's arguments into a TCommandLine: run on a folder, print the help or the
 * version, or refuse with a message. ReadCommandLine sorts options from paths and lets RunIn check
 * the one path allowed. Each failure comes back as a Refused value, so printing and exiting are
 * left to the caller.
 */
#include "document/CommandLine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "files/Files.h"
#include "files/Paths.h"

namespace {

TCommandLine Refuse(const std::string& path, const std::string& why) {
    return {.kind = TCommandLine::TKind::Refused, .folder = {}, .message = path + ": " + why};
}

// Each check relies on the one before: the path must exist, then be a folder or be replaced by the
// folder of its file, then be open to entry, and only then is it resolved.
TCommandLine RunIn(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return Refuse(path, std::strerror(errno));
    }
    std::string folder = path;
    if (!S_ISDIR(info.st_mode)) {
        // The name is taken from the path as given, so a link called baza.txt is accepted whatever
        // its target is called.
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
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr) {
        return Refuse(folder, std::strerror(errno));
    }
    return {.kind = TCommandLine::TKind::Run, .folder = resolved, .message = {}};
}

}  // namespace

TCommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
    std::vector<std::string> paths;
    // True until the first "--"; from then on even "--help" is a path.
    bool options = true;
    for (const std::string& argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (options && (argument == "--help" || argument == "-h")) {
            // Returns without looking further, so paths already gathered are dropped; an unknown
            // option standing earlier has been refused by then.
            return {.kind = TCommandLine::TKind::Help, .folder = {}, .message = {}};
        } else if (options && argument == "--version") {
            return {.kind = TCommandLine::TKind::Version, .folder = {}, .message = {}};
        } else if (options && argument.size() > 1 && argument.front() == '-') {
            return Refuse(argument, "unknown option (try --help)");
        } else {
            paths.push_back(argument);
        }
    }
    if (paths.size() > 1) {
        // Names the first path too many: for `a b c` the message is about b.
        return Refuse(paths[1], "one folder or file only (try --help)");
    }
    if (paths.empty()) {
        // No path is no error: the defaults are returned and no folder is checked here.
        return {};
    }
    if (paths.front().empty()) {
        return Refuse("\"\"", "an empty name");
    }
    return RunIn(paths.front());
}

// Written by hand, so a change to the options read above has to be repeated in this text.
std::string UsageText(const std::string& program) {
    return "Usage: " + program +
           " [FOLDER | FILE]\n"
           "Keeps the register of motor vehicles and their owners in the files baza.txt and\n"
           "typefile of a folder.\n"
           "\n"
           "  FOLDER     the register's folder\n"
           "  FILE       the register's baza.txt, standing for its folder\n"
           "  --help     print this text and exit\n"
           "  --version  print the version and exit\n"
           "\n"
           "Without FOLDER or FILE the register is the one of the current folder.\n"
           "Exit status: 0, or 2 when the folder or file cannot be used.\n";
}
