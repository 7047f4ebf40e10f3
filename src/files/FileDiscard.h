#pragma once

#include <string>

// Removes a file whose bytes nobody needs any more. The name goes at once; the freeing of the
// file's pages and blocks, which for a file of hundreds of megabytes takes a tenth of a second
// and more, is left to a thread of its own, which the program waits for at its end. Where the
// file cannot be opened first, it is simply unlinked. Never throws: what is left of a file that
// could not be removed is a leftover, not an error of the work that discards it.
void DiscardFile(const std::string& path) noexcept;
