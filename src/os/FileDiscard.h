#pragma once

#include <functional>
#include <string>
#include <string_view>

// Removes a file whose bytes nobody needs any more. The name goes at once; the freeing of the
// file's pages and blocks, which for a file of hundreds of megabytes takes a tenth of a second
// and more, is left to a thread of its own, which the program waits for at its end. Where the
// file cannot be opened first, it is simply unlinked. Never throws: what is left of a file that
// could not be removed is a leftover, not an error of the work that discards it.
void DiscardFile(const std::string& path) noexcept;

// Whether another open of the file, in this process or another, holds an advisory lock on it.
bool LockedElsewhere(const std::string& path) noexcept;

// Removes the regular files of `folder` whose names `matches` accepts and on which no lock is
// held: what work that was killed left under names of its own, while the work that holds its
// file's lock is still going on. Never throws; what cannot be read or removed stays.
void RemoveUnlockedFiles(const std::string& folder,
                         const std::function<bool(std::string_view)>& matches) noexcept;
