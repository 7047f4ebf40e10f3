#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "registry/AutoArray.h"

class TProgress;

// A file variable: the name it is bound to. Names are relative to the working directory.
struct TBaseFile {
    std::string name;
};
struct TTypeFile {
    std::string name;
};

inline constexpr const char* kBaseFileName = "baza.txt";
inline constexpr const char* kTypeFileName = "typefile";

// Binds TypeFile to "typefile" and creates that file empty.
void OpenTypeFile(TTypeFile& TypeFile);

// Converts every line of the text data file into one record of the record file.
void ImportBaseFile(TBaseFile& BaseFile, TTypeFile& TypeFile, TProgress* progress = nullptr);

// Builds a new registry from the records of the record file and makes it current.
void LoadTypeFile(TTypeFile& TypeFile, std::unique_ptr<Torvel>& AutoBase,
                  TProgress* progress = nullptr);

// Open as the main window runs it: OpenTypeFile, then the import, which builds the new
// registry from the records it writes instead of reading "typefile" back; the registry, the
// files and any error are those of OpenTypeFile, ImportBaseFile and LoadTypeFile in turn.
// The new registry becomes current only when all of it is read.
void OpenBaseFiles(TBaseFile& BaseFile, TTypeFile& TypeFile, std::unique_ptr<Torvel>& AutoBase,
                   TProgress* progress = nullptr);

// Rewrites both files from the registry. Either file is replaced whole or not at all.
void SaveBaseFiles(TBaseFile& BaseFile, TTypeFile& TypeFile, const Torvel& AutoBase,
                   TProgress* progress = nullptr);
