#include "export/ListReader.h"

#include <zip.h>

#include <fcntl.h>
#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <map>
#include <memory>

#include "export/Cp1251Table.h"
#include "files/BaseText.h"
#include "files/FileIo.h"
#include "files/InOutError.h"
#include "files/Progress.h"

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string ReadWhole(const std::string& path) {
    TFd file(path, O_RDONLY | kDataFileFlags);
    const std::size_t size = RegularFileSize(file);
    std::string bytes(size, '\0');
    bytes.resize(ReadFull(file, bytes.data(), size));
    return bytes;
}

// The Windows-1251 byte of every character of the code page's upper half, by code point:
// the Cyrillic block in a table, the few others looked up.
class TCp1251Of {
public:
    TCp1251Of() {
        for (std::size_t b = 0; b < kCp1251HighHalf.size(); ++b) {
            const char32_t u = kCp1251HighHalf[b];
            const char byte = static_cast<char>(0x80 + b);
            if (u >= kCyrillic && u < kCyrillic + cyrillic_.size()) {
                cyrillic_[u - kCyrillic] = byte;
            } else {
                others_[u] = byte;
            }
        }
    }

    // False when the character has no byte in the code page.
    bool Append(char32_t u, std::string& out) const {
        if (u < 0x80) {
            out += static_cast<char>(u);
            return true;
        }
        if (u >= kCyrillic && u < kCyrillic + cyrillic_.size() && cyrillic_[u - kCyrillic] != 0) {
            out += cyrillic_[u - kCyrillic];
            return true;
        }
        const auto found = others_.find(u);
        if (found == others_.end()) {
            return false;
        }
        out += found->second;
        return true;
    }

private:
    static constexpr char32_t kCyrillic = 0x0400;
    std::array<char, 0x60> cyrillic_{};
    std::map<char32_t, char> others_;
};

const TCp1251Of& Cp1251Of() {
    static const TCp1251Of table;
    return table;
}

// The length of the UTF-8 sequence at the front of the bytes, and its character; 0 where the
// bytes are no well-formed UTF-8.
std::size_t Utf8At(std::string_view bytes, char32_t& u) {
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    if (b0 < 0x80) {
        u = b0;
        return 1;
    }
    const std::size_t length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
    if (length == 0 || length > 4 || bytes.size() < length) {
        return 0;
    }
    u = b0 & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        u = (u << 6) | (b & 0x3F);
    }
    const bool overlong = (length == 3 && u < 0x800) || (length == 4 && u < 0x10000);
    return overlong || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF) ? 0 : length;
}

bool IsUtf8(std::string_view bytes) {
    char32_t u = 0;
    while (!bytes.empty()) {
        const std::size_t length = Utf8At(bytes, u);
        if (length == 0) {
            return false;
        }
        bytes.remove_prefix(length);
    }
    return true;
}

// The UTF-8 text in Windows-1251; false where a character has no byte there.
bool Utf8ToCp1251(std::string_view utf8, std::string& out) {
    out.clear();
    char32_t u = 0;
    while (!utf8.empty()) {
        const std::size_t length = Utf8At(utf8, u);
        if (length == 0 || !Cp1251Of().Append(u, out)) {
            return false;
        }
        utf8.remove_prefix(length);
    }
    return true;
}

bool AllEmpty(const std::vector<std::string>& cells) {
    return std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return c.empty(); });
}

void Keep(TListFile& list, TListLine line) {
    if (AllEmpty(line.cells)) {
        return;  // an empty line brings nothing
    }
    list.columns = std::max(list.columns, line.cells.size());
    for (const std::string& cell : line.cells) {
        list.cellBytes += cell.size();
    }
    list.lines.push_back(std::move(line));
}

// Cuts CSV text into records of raw cells. A quoted cell may hold separators, doubled quotes
// and line breaks; a record's number is the line it starts on.
class TCsvCutter {
public:
    TCsvCutter(std::string_view text, char separator) : text_(text), separator_(separator) {}

    std::size_t Offset() const { return at_; }

    // False at the end of the text; `unclosed` is set where a quote runs to the end.
    bool Next(std::int64_t& number, std::vector<std::string>& cells, bool& unclosed) {
        if (at_ >= text_.size()) {
            return false;
        }
        number = line_;
        cells.assign(1, std::string());
        unclosed = false;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"' && cells.back().empty() && !quotedCell_) {
                if (!Quoted(cells.back())) {
                    unclosed = true;
                    return true;
                }
                quotedCell_ = true;
            } else if (c == separator_) {
                cells.emplace_back();
                quotedCell_ = false;
            } else if (c == '\n') {
                ++line_;
                break;
            } else if (c != '\r') {
                cells.back() += c;
            }
        }
        quotedCell_ = false;
        return true;
    }

private:
    // Reads a quoted cell's text after its opening quote; false where no closing quote comes.
    bool Quoted(std::string& cell) {
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '\n') {
                ++line_;
            }
            if (c != '"') {
                cell += c;
            } else if (at_ < text_.size() && text_[at_] == '"') {
                cell += '"';
                ++at_;
            } else {
                return true;
            }
        }
        return false;
    }

    std::string_view text_;
    char separator_;
    std::size_t at_ = 0;
    std::int64_t line_ = 1;
    bool quotedCell_ = false;
};

// ";" unless the first line holds more "," outside quotes.
char SeparatorOf(std::string_view text) {
    std::size_t semicolons = 0;
    std::size_t commas = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '\n') {
            break;
        } else if (!quoted) {
            semicolons += c == ';' ? 1 : 0;
            commas += c == ',' ? 1 : 0;
        }
    }
    return commas > semicolons ? ',' : ';';
}

// --- XLSX ---------------------------------------------------------------------------------

struct TZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using TZip = std::unique_ptr<zip_t, TZipCloser>;

EInOutError NotAWorkbook(const std::string& what) {
    return EInOutError::UnknownFormat("Not an XLSX workbook: " + what);
}

TZip OpenZip(const std::string& path) {
    // Opened here first, so that a missing or unreadable file says so as every file does.
    TFd probe(path, O_RDONLY | kDataFileFlags);
    RegularFileSize(probe);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const std::string message = zip_error_strerror(&reason);
        zip_error_fini(&reason);
        throw NotAWorkbook(message);
    }
    return TZip(archive);
}

// A part's size as its zip entry gives it, which nothing vouches for: larger ones are refused
// rather than taken into memory. A sheet of ten million entries is about 2 GB.
constexpr zip_uint64_t kLargestPart = zip_uint64_t{4} << 30;

// The part's bytes; nothing where the workbook has no such part.
std::optional<std::string> ReadPart(zip_t* archive, const char* name) {
    const zip_int64_t index = zip_name_locate(archive, name, 0);
    if (index < 0) {
        return std::nullopt;
    }
    zip_stat_t stat;
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (file == nullptr ||
        zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0) {
        throw NotAWorkbook(zip_strerror(archive));
    }
    if (stat.size > kLargestPart) {
        zip_fclose(file);
        throw NotAWorkbook(std::string(name) + " is too large");
    }
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t read = zip_fread(file, bytes.data(), bytes.size());
    zip_fclose(file);
    if (read != static_cast<zip_int64_t>(bytes.size())) {
        throw NotAWorkbook(std::string(name) + " is damaged");
    }
    return bytes;
}

void ThrowIfBroken(const QXmlStreamReader& xml, const char* part) {
    if (xml.hasError()) {
        throw NotAWorkbook(std::string(part) + ": " + xml.errorString().toStdString());
    }
}

// The text of the element the reader stands on, its runs ("r") joined, phonetic hints
// ("rPh") left out.
QString ElementText(QXmlStreamReader& xml) {
    QString text;
    int depth = 1;
    bool phonetic = false;
    while (depth > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            phonetic = phonetic || xml.name() == u"rPh";
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            phonetic = phonetic && xml.name() != u"rPh";
        } else if (token == QXmlStreamReader::Characters && !phonetic) {
            text += xml.text();
        }
    }
    return text;
}

std::vector<QString> SharedStrings(zip_t* archive) {
    std::vector<QString> strings;
    const auto bytes = ReadPart(archive, "xl/sharedStrings.xml");
    if (!bytes) {
        return strings;
    }
    QXmlStreamReader xml(
        QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size())));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si") {
            strings.push_back(ElementText(xml));
        }
    }
    ThrowIfBroken(xml, "xl/sharedStrings.xml");
    return strings;
}

// The 0-based column of a cell reference such as "AB12"; -1 where it names none.
int ColumnOf(QStringView reference) {
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        if (c < u'A' || c > u'Z') {
            break;
        }
        column = column * 26 + (c.unicode() - u'A' + 1);
        if (++letters > 3) {
            return -1;
        }
    }
    return letters == 0 ? -1 : column - 1;
}

// The first sheet's part: the one the workbook names first, as both Calc and ORVEL's own
// export call it.
constexpr const char* kFirstSheet = "xl/worksheets/sheet1.xml";
// Wider rows than this are no list of entries; it bounds what a damaged reference costs.
constexpr int kWidestRow = 1024;

struct TSheetCell {
    int column = -1;
    QString type;
    QString value;
};

TSheetCell ReadCell(QXmlStreamReader& xml) {
    TSheetCell cell;
    cell.column = ColumnOf(xml.attributes().value(QLatin1StringView("r")));
    cell.type = xml.attributes().value(QLatin1StringView("t")).toString();
    while (xml.readNextStartElement()) {
        if (xml.name() == u"v" || xml.name() == u"is") {
            cell.value = ElementText(xml);
        } else {
            xml.skipCurrentElement();
        }
    }
    return cell;
}

// The cell's text: a shared string looked up, a truth value as Calc shows it, every other
// value as written.
std::optional<QString> CellText(const TSheetCell& cell, const std::vector<QString>& shared) {
    if (cell.type == u"s") {
        bool ok = false;
        const qulonglong index = cell.value.toULongLong(&ok);
        if (!ok || index >= shared.size()) {
            return std::nullopt;
        }
        return shared[index];
    }
    if (cell.type == u"b") {
        return cell.value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    return cell.value;
}

}  // namespace

void ReportLine(TProgress* progress, std::size_t line, std::uint64_t done, std::uint64_t total) {
    constexpr std::size_t kReportEvery = 1 << 14;
    if (progress != nullptr && line % kReportEvery == 0) {
        progress->Report(done, total);
    }
}

TListFile ReadBaseList(std::string_view bytes, TProgress* progress) {
    TListFile list;
    list.format = TListFormat::Base;
    TBaseTextReader reader(bytes);
    std::string_view text;
    for (std::int64_t number = 1; reader.Next(text); ++number) {
        ReportLine(progress, static_cast<std::size_t>(number), reader.Offset(), bytes.size());
        TListLine line{.number = number, .cells = {}};
        for (const std::string_view value : SplitLine(text)) {
            line.cells.emplace_back(value);
        }
        Keep(list, std::move(line));
    }
    return list;
}

TListFile ReadCsvList(std::string_view bytes, TProgress* progress) {
    TListFile list;
    list.format = TListFormat::Csv;
    const bool bom = bytes.starts_with(kUtf8Bom);
    if (bom) {
        bytes.remove_prefix(kUtf8Bom.size());
    }
    const bool utf8 = bom || IsUtf8(bytes);
    TCsvCutter cutter(bytes, SeparatorOf(bytes));
    TListLine line;
    bool unclosed = false;
    std::string converted;
    while (cutter.Next(line.number, line.cells, unclosed)) {
        ReportLine(progress, static_cast<std::size_t>(line.number), cutter.Offset(), bytes.size());
        if (unclosed) {
            list.refused.push_back({.number = line.number, .fault = TLineFault::UnclosedQuote});
            break;
        }
        const bool whole =
            !utf8 || std::all_of(line.cells.begin(), line.cells.end(), [&](std::string& cell) {
                return Utf8ToCp1251(cell, converted) && (cell.swap(converted), true);
            });
        if (!whole) {
            list.refused.push_back({.number = line.number, .fault = TLineFault::OutsideCp1251});
            continue;
        }
        Keep(list, std::move(line));
        line = {};
    }
    return list;
}

TListFile ReadXlsxList(const std::string& path, TProgress* progress) {
    const TZip archive = OpenZip(path);
    const std::vector<QString> shared = SharedStrings(archive.get());
    const auto sheet = ReadPart(archive.get(), kFirstSheet);
    if (!sheet) {
        throw NotAWorkbook(std::string("no ") + kFirstSheet);
    }
    TListFile list;
    list.format = TListFormat::Xlsx;
    QXmlStreamReader xml(
        QByteArray::fromRawData(sheet->data(), static_cast<qsizetype>(sheet->size())));
    std::string converted;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"row") {
            continue;
        }
        TListLine line;
        line.number = xml.attributes().value(QLatin1StringView("r")).toLongLong();
        ReportLine(progress, static_cast<std::size_t>(line.number),
                   static_cast<std::uint64_t>(xml.characterOffset()), sheet->size());
        bool whole = true;
        while (xml.readNextStartElement()) {
            if (xml.name() != u"c") {
                xml.skipCurrentElement();
                continue;
            }
            const TSheetCell cell = ReadCell(xml);
            const std::optional<QString> text = CellText(cell, shared);
            if (cell.column < 0 || cell.column >= kWidestRow || !text) {
                throw NotAWorkbook(std::string(kFirstSheet) + ": a cell cannot be read in row " +
                                   std::to_string(line.number));
            }
            if (static_cast<std::size_t>(cell.column) >= line.cells.size()) {
                line.cells.resize(static_cast<std::size_t>(cell.column) + 1);
            }
            whole = Utf8ToCp1251(text->toStdString(), converted) && whole;
            line.cells[static_cast<std::size_t>(cell.column)] = converted;
        }
        if (!whole) {
            list.refused.push_back({.number = line.number, .fault = TLineFault::OutsideCp1251});
            continue;
        }
        Keep(list, std::move(line));
    }
    ThrowIfBroken(xml, kFirstSheet);
    return list;
}

TListFile ReadListFile(const std::string& path, TProgress* progress) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name =
        std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (name == "baza.txt") {
        return ReadBaseList(ReadWhole(path), progress);
    }
    const std::string bytes = ReadWhole(path);
    if (bytes.starts_with("PK\x03\x04")) {
        return ReadXlsxList(path, progress);
    }
    return ReadCsvList(bytes, progress);
}
