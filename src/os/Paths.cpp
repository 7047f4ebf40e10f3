/*
 * Takes paths apart at their last slash and joins them again purely as text, without asking the
 * file system whether anything exists. SyncFolderOf is the exception: it opens the folder and
 * throws EInOutError when that or the sync fails.
 */
#include "os/Paths.h"

#include <fcntl.h>

#include "os/FileIo.h"

std::string BaseNameOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FolderOf(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    // "/a" gives "/", not an empty name; "a/b/c" gives "a/b".
    return std::string(slash == 0 ? "/" : path.substr(0, slash));
}

std::string HiddenSibling(std::string_view path, std::string_view suffix) {
    const auto slash = path.rfind('/');
    // The slash stays with the folder: "d/list" and "saved" make "d/.list.saved".
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
    std::string sibling(folder);
    sibling.append(".").append(BaseNameOf(path)).append(".").append(suffix);
    return sibling;
}

std::string InFolder(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path.append(name);
    return path;
}

std::string SiblingOf(std::string_view path, std::string_view name) {
    const auto slash = path.rfind('/');
    return InFolder(
        slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1), name);
}

void SyncFolderOf(std::string_view path) {
    // Syncing a file does not make its name durable; the folder holding the entry needs an fsync
    // of its own.
    TFd folder(FolderOf(path), O_RDONLY | O_DIRECTORY);
    folder.Fsync();
    folder.Close();
}
