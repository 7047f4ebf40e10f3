#pragma once

#include <string>
#include <string_view>

// The names of files and folders, taken apart and put together as the system reads them:
// '/' parts a path, and a path without one names a file in the working folder.

// The file's own name, without its folder.
std::string BaseNameOf(std::string_view path);

// The folder a path names its file in: "." for a bare name.
std::string FolderOf(std::string_view path);

// The hidden file ".<base>.<suffix>" beside the file `path` names, written the way `path` is
// written: bare for a bare name, with the folder otherwise.
std::string HiddenSibling(std::string_view path, std::string_view suffix);

// The file `name` in `folder`: the bare name for the working folder (an empty folder).
std::string InFolder(std::string_view folder, std::string_view name);

// The file `name` in the folder of the file `path` names, written the way `path` is written.
std::string SiblingOf(std::string_view path, std::string_view name);

// Makes the names in the folder of `path` durable: what was created, renamed or removed
// there survives a crash once this returns.
void SyncFolderOf(std::string_view path);
