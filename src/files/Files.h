#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "files/BaseIdentity.h"
#include "os/FileIdentity.h"
#include "registry/AutoArray.h"

class TBackupShelf;
class TProgress;

// A file variable: the name it is bound to, in the register's folder; a bare name is in the
// working directory.
// The text file also remembers the state of the file it last read or wrote, and a hash of
// every byte read or written: by them a save tells whether another program has changed the
// file since, and the journal which register its changes belong to.
struct TBaseFile {
    std::string name;
    std::optional<TFileIdentity> seen{};
    std::uint64_t seenHash = 0;
    std::int64_t seenEntries = 0;  // the entries the file held then

    // The file as it was last read or written, as the journal knows it; none before that.
    std::optional<TBaseIdentity> Identity() const;
};
struct TTypeFile {
    std::string name;
};

inline constexpr const char* kBaseFileName = "baza.txt";
inline constexpr const char* kTypeFileName = "typefile";

// Binds TypeFile to "typefile" and creates that file empty. A "typefile" that is "baza.txt"
// under another name, or no regular file, is refused with code 5 before anything is emptied.
void OpenTypeFile(TTypeFile& TypeFile);

// Converts every line of the text data file into one record of the record file.
void ImportBaseFile(TBaseFile& BaseFile, TTypeFile& TypeFile, TProgress* progress = nullptr);

// Builds a new registry from the records of the record file and makes it current.
void LoadTypeFile(TTypeFile& TypeFile, std::unique_ptr<Torvel>& AutoBase,
                  TProgress* progress = nullptr);

// Open as the main window runs it: OpenTypeFile (for "typefile" beside BaseFile), then the import,
// which builds the new registry from the records it writes instead of reading "typefile" back; the
// registry, the files and any error are those of OpenTypeFile, ImportBaseFile and LoadTypeFile in
// turn. The new registry becomes current only when all of it is read.
void OpenBaseFiles(TBaseFile& BaseFile, TTypeFile& TypeFile, std::unique_ptr<Torvel>& AutoBase,
                   TProgress* progress = nullptr);

// Rewrites both files from the registry. Either file is replaced whole or not at all; two
// names for one file are refused with code 5 before anything is written. With a shelf, the
// "baza.txt" replaced is kept there as a dated copy and the shelf pruned; a copy that cannot
// be kept fails nothing: the returned text says why (empty when kept).
std::string SaveBaseFiles(TBaseFile& BaseFile, TTypeFile& TypeFile, const Torvel& AutoBase,
                          TProgress* progress = nullptr, const TBackupShelf* backups = nullptr);
