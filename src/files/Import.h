#pragma once

#include <cstddef>

class TContentHash;
class TFd;
class TProgress;
class Torvel;

// How the import shares its work out: the text is cut into runs of whole lines of about
// `chunkBytes` bytes (0: 64 KiB on up to two threads, shorter runs on more, so that the text
// held in runs at once stays the same), and each run is taken by one of `threads` threads
// (0: WorkThreads(), one for every processor the program may use, up to the bound that pays).
struct TImportShape {
    std::size_t chunkBytes = 0;
    std::size_t threads = 0;
};

// Converts every line of the open "baza.txt", of about `textBytes` bytes, into one record of
// the open "typefile". When a registry is given, every record also becomes its entry, byte for
// byte as a load of the record would build it, without reading the record back.
//
// The runs of lines are converted on several threads at once and then written and joined in
// the order of the file, so that "typefile", the registry, the progress reported and the error
// that ends the import are exactly those of one line after another. Every byte of the text
// goes through `textHash` in order, those after a byte 26 that ends the data included.
void ImportRecords(const TFd& base, std::size_t textBytes, const TFd& types, Torvel* registry,
                   TProgress* progress, TContentHash& textHash, const TImportShape& shape = {});
