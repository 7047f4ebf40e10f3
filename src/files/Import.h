#pragma once

#include <cstddef>

class TContentHash;
class TFd;
class TProgress;
class Torvel;

// Converts every line of the open "baza.txt", of about `textBytes` bytes, into one record of
// the open "typefile". When a
// registry is given, every record also becomes its entry, byte for byte as a load of the
// record would build it, without reading the record back. The text is read in blocks and the
// records are written on a second thread while the next lines are converted. Every byte of
// the text goes through `textHash`, those after a byte 26 that ends the data included.
void ImportRecords(const TFd& base, std::size_t textBytes, const TFd& types, Torvel* registry,
                   TProgress* progress, TContentHash& textHash);
