#pragma once

#include <cstddef>

class TFd;
class TProgress;
class Torvel;

// Converts every line of the open "baza.txt", of about `textBytes` bytes, into one record of
// the open "typefile". When a
// registry is given, every record also becomes its entry, byte for byte as a load of the
// record would build it, without reading the record back. The text is read in blocks and the
// records are written on a second thread while the next lines are converted.
void ImportRecords(const TFd& base, std::size_t textBytes, const TFd& types, Torvel* registry,
                   TProgress* progress);
