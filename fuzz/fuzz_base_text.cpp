// Any bytes as "baza.txt": the reader, the line split, the import's normalisation and the
// record fill must neither crash nor break what they promise.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "files/BaseText.h"
#include "files/TypeRecord.h"
#include "registry/CaseMap.h"

namespace {

// The lines of the file, read one byte at a time the way the rules are written.
std::vector<std::string> PlainLines(std::string_view bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    bool ended = false;
    // A byte 26 at the start of a line ends the file there and adds no line, not even an empty
    // one.
    while (!ended && at < bytes.size() && bytes[at] != 26) {
        std::string text;
        bool skipping = false;
        while (at < bytes.size()) {
            const char c = bytes[at++];
            if (c == '\n') {
                break;
            }
            if (c == 26) {
                // The first byte 26 inside a line drops the rest of that line, and a second one
                // ends the file. With ^ for that byte, "ab^cd\nef" gives "ab" and "ef", while
                // "ab^c^d\nef" gives only "ab".
                ended = skipping;
                skipping = true;
                if (ended) {
                    break;
                }
            } else if (!skipping && c != '\r') {
                text += c;
            }
        }
        // A last line without a newline counts too, but a closing newline starts no further line:
        // "a\n" is one line.
        lines.push_back(text);
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> plain = PlainLines(bytes);
    TBaseTextReader reader(bytes);
    TAutoRecord record{};
    // The same bytes with room to read past their end, for the import's roomy record fill,
    // which must fill exactly the same records.
    std::string roomy(bytes);
    roomy.append(kReadSlack, '\0');
    TBaseTextReader roomyReader(std::string_view(roomy.data(), size));
    TAutoRecord roomyRecord{};
    std::string_view line;
    std::string_view roomyLine;
    std::size_t lines = 0;
    while (reader.Next(line)) {
        Check(roomyReader.Next(roomyLine) && roomyLine == line);
        StoreImportedRoomyValues(roomyRecord.data(), SplitLine(roomyLine));
        Check(line.find_first_of("\n\r\x1a") == std::string_view::npos);
        Check(reader.Offset() <= size);
        Check(lines < plain.size() && line == plain[lines]);
        ++lines;

        const TValueViews values = SplitLine(line);
        std::size_t total = 0;
        for (const auto& value : values) {
            total += value.size();
        }
        Check(total <= line.size());

        StoreImportedValues(record, values);
        const TValueViews stored = RecordValues(record.data());
        for (int i = 0; i < kFieldCount; ++i) {
            const auto field = static_cast<TField>(i);
            const std::string imported =
                field == TField::Color ? UpperCase(values[i]) : NormalizeValue(field, values[i]);
            Check(stored[i] == std::string_view(imported).substr(0, kFieldCapacity[i]));
        }
        Check(roomyRecord == record);
    }
    Check(lines == plain.size());
    return 0;
}
