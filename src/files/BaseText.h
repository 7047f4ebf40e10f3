#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "files/TypeRecord.h"
#include "registry/FieldRules.h"

// Reads "baza.txt" line by line from its bytes in memory. A line feed ends a line, with or
// without a carriage return before it; a carriage return anywhere else is dropped. The last
// line needs no line break. Byte 26 at the start of a line ends the data; inside a line it
// ends that line's text, and one more byte 26 before the line feed ends the data too.
//
// Where the bytes given are followed by kReadSlack bytes that may be read, every line it
// gives is too.
inline constexpr std::size_t kReadSlack = 16;

class TBaseTextReader {
public:
    explicit TBaseTextReader(std::string_view bytes) : bytes_(bytes) {}

    // The next line's text, or false when no line is left. The view is valid until the
    // next call.
    bool Next(std::string_view& line);

    // Goes on with the following bytes of the same file, once these are used up; the bytes
    // given so far must have ended at a line break.
    void Feed(std::string_view bytes);

    // True once byte 26 has ended the data.
    bool Stopped() const { return stopped_; }

    // How many bytes of the ones given last have been consumed so far.
    std::size_t Offset() const { return offset_; }

private:
    std::string_view bytes_;
    std::size_t offset_ = 0;
    bool stopped_ = false;
    std::string scratch_;
};

// Takes a line apart into the eight values: each of the first seven is the text before the
// next blank (empty when no blank is left), the address is all that remains.
TValueViews SplitLine(std::string_view line);

// Stores the values into the record as the import does: model, colour and number upper-cased,
// region and year as read, surname, first name and address through CapitalizeWords, each
// then cut to its field's capacity. Only the bytes that the record keeps are changed.
void StoreImportedValues(TAutoRecord& record, const TValueViews& values);

// The same for values of which sixteen bytes may be read from each one's start, whatever its
// size: the lines of a reader over bytes followed by sixteen more (kReadSlack) have them. The
// record is kRecordSize bytes wherever it lies.
void StoreImportedRoomyValues(char* record, const TValueViews& values);
