#include "export/ListReader.h"

#include <zip.h>

#include <fcntl.h>
#include <unistd.h>
#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "export/Cp1251Table.h"
#include "files/BaseText.h"
#include "os/FileIo.h"
#include "os/InOutError.h"
#include "os/OsError.h"
#include "os/Progress.h"
#include "registry/FieldRules.h"
#include "registry/TwoThreads.h"

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A file's bytes, in memory that is not cleared before the file is read into it.
struct TFileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;

    std::string_view View() const { return {data.get(), size}; }
};

// Reads the bytes at `offset` until the buffer is full or the file ends; how many came.
std::size_t ReadAt(const TFd& file, char* buffer, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got =
            ::pread(file.Get(), buffer + done, size - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ThrowOsError(file.Path());
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// Read in parts at once: a list of a million lines is a hundred megabytes, which one thread
// copies out of the system's cache at a fraction of the speed of several. A file that shrank
// meanwhile gives what it still has.
TFileBytes ReadWhole(const std::string& path) {
    constexpr std::size_t kLeastPerThread = 8 << 20;
    TFd file(path, O_RDONLY | kDataFileFlags);
    TFileBytes bytes;
    const std::size_t size = RegularFileSize(file);
    bytes.data = std::make_unique_for_overwrite<char[]>(size);
    const std::size_t parts = PartsFor(size, kLeastPerThread);
    std::vector<std::size_t> got(parts);
    RunOnThreads(parts, [&](std::size_t part) {
        const std::size_t begin = PartBegin(size, parts, part);
        got[part] = ReadAt(file, bytes.data.get() + begin, PartBegin(size, parts, part + 1) - begin,
                           static_cast<off_t>(begin));
    });
    bytes.size = 0;
    for (std::size_t part = 0; part < parts && bytes.size == PartBegin(size, parts, part); ++part) {
        bytes.size += got[part];
    }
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
        char byte = 0;
        if (!ByteOf(u, byte)) {
            return false;
        }
        out += byte;
        return true;
    }

    bool ByteOf(char32_t u, char& byte) const {
        if (u < 0x80) {
            byte = static_cast<char>(u);
            return true;
        }
        if (u >= kCyrillic && u < kCyrillic + cyrillic_.size() && cyrillic_[u - kCyrillic] != 0) {
            byte = cyrillic_[u - kCyrillic];
            return true;
        }
        const auto found = others_.find(u);
        if (found == others_.end()) {
            return false;
        }
        byte = found->second;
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

// Whether the bytes are well-formed UTF-8; runs of ASCII are passed over eight bytes at a time.
bool IsUtf8(std::string_view bytes) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    char32_t u = 0;
    while (!bytes.empty()) {
        std::uint64_t word = 0;
        if (bytes.size() >= sizeof word &&
            (std::memcpy(&word, bytes.data(), sizeof word), (word & kHighBits) == 0)) {
            bytes.remove_prefix(sizeof word);
            continue;
        }
        const std::size_t length = Utf8At(bytes, u);
        if (length == 0) {
            return false;
        }
        bytes.remove_prefix(length);
    }
    return true;
}

enum class TConverted { Whole, OutsideCp1251, NotUtf8 };

// Writes the UTF-8 text in Windows-1251, which takes at most as many bytes, to `out`; where a
// character has no byte there, or the bytes are no UTF-8, what is written is not to be used.
TConverted ToCp1251(std::string_view utf8, char* out, std::size_t& written) {
    const TCp1251Of& table = Cp1251Of();
    char* to = out;
    char32_t u = 0;
    TConverted converted = TConverted::Whole;
    while (!utf8.empty()) {
        const auto lead = static_cast<unsigned char>(utf8[0]);
        if (lead < 0x80) {
            *to++ = static_cast<char>(lead);
            utf8.remove_prefix(1);
            continue;
        }
        // Two bytes, as every Cyrillic letter takes, decoded here; the rest by Utf8At.
        const auto next = utf8.size() > 1 ? static_cast<unsigned char>(utf8[1]) : 0;
        const bool pair = lead >= 0xC2 && lead < 0xE0 && (next & 0xC0) == 0x80;
        u = (static_cast<char32_t>(lead & 0x1F) << 6) | (next & 0x3F);
        const std::size_t length = pair ? 2 : Utf8At(utf8, u);
        if (length == 0) {
            converted = TConverted::NotUtf8;
            break;
        }
        if (!table.ByteOf(u, *to++)) {
            converted = TConverted::OutsideCp1251;
        }
        utf8.remove_prefix(length);
    }
    written = static_cast<std::size_t>(to - out);
    return converted;
}

TConverted AppendCp1251(std::string_view utf8, TListLines& lines) {
    std::size_t written = 0;
    const TConverted converted = ToCp1251(utf8, lines.Room(utf8.size()), written);
    lines.Grow(written);
    return converted;
}

// The UTF-8 text in Windows-1251; false where a character has no byte there.
bool Utf8ToCp1251(std::string_view utf8, std::string& out) {
    out.resize(utf8.size());
    std::size_t written = 0;
    const TConverted converted = ToCp1251(utf8, out.data(), written);
    out.resize(written);
    return converted == TConverted::Whole;
}

// The line begun is kept where it brings something: an empty line brings nothing.
void EndOrDrop(TListLines& lines) {
    if (lines.OpenLineEmpty()) {
        lines.DropLine();
    } else {
        lines.EndLine();
    }
}

// Cuts CSV text into lines of cells, converting each cell to Windows-1251 as it goes where the
// text is UTF-8. A quoted cell may hold separators, doubled quotes and line breaks; a quote
// opens one only at the start of a cell. A line's number is the line it starts on, counted
// from the place the cutting starts. A line with a character Windows-1251 cannot hold is
// refused; a quote left open refuses its line and ends the cutting.
class TCsvCutter {
public:
    TCsvCutter(std::string_view text, char separator, bool utf8, TListLines& lines,
               std::vector<TRefusedLine>& refused)
        : text_(text), separator_(separator), utf8_(utf8), lines_(lines), refused_(refused) {}

    // Cuts every line that starts before `stop`, from `at`, which must be where a line starts;
    // returns where the last one ended. Where the part is the first, its progress hears how
    // far the cutting has come.
    std::size_t Cut(std::size_t at, std::size_t stop, TProgress* progress) {
        at_ = at;
        while (at_ < stop && !unclosed_) {
            ReportLine(progress, static_cast<std::size_t>(line_), at_ - at, stop - at);
            CutLine();
        }
        return at_;
    }

    // The line breaks passed, quoted ones included.
    std::int64_t LineBreaks() const { return line_ - 1; }
    bool Unclosed() const { return unclosed_; }
    // Cutting UTF-8 text, whether bytes that are no UTF-8 came.
    bool NotUtf8() const { return notUtf8_; }

private:
    void CutLine() {
        const std::int64_t number = line_;
        lines_.BeginLine(number);
        std::size_t cellBegin = lines_.CellBytes();
        bool quotedCell = false;
        whole_ = true;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '"' && lines_.CellBytes() == cellBegin && !quotedCell) {
                ++at_;
                if (!Quoted()) {
                    lines_.DropLine();
                    refused_.push_back({.number = number, .fault = TLineFault::UnclosedQuote});
                    unclosed_ = true;
                    return;
                }
                quotedCell = true;
            } else if (c == separator_) {
                ++at_;
                lines_.EndCell();
                cellBegin = lines_.CellBytes();
                quotedCell = false;
            } else if (c == '\n') {
                ++at_;
                ++line_;
                break;
            } else if (c == '\r') {
                ++at_;
            } else {
                std::size_t end = at_ + 1;  // a quote here is the cell's own
                while (end < text_.size() && !Special(text_[end])) {
                    ++end;
                }
                Take(text_.substr(at_, end - at_));
                at_ = end;
            }
        }
        lines_.EndCell();
        if (!whole_) {
            lines_.DropLine();
            refused_.push_back({.number = number, .fault = TLineFault::OutsideCp1251});
            return;
        }
        EndOrDrop(lines_);
    }

    bool Special(char c) const { return c == '"' || c == separator_ || c == '\n' || c == '\r'; }

    // Takes a quoted cell's text after its opening quote; false where no closing quote comes.
    bool Quoted() {
        while (at_ < text_.size()) {
            const std::size_t quote = text_.find('"', at_);
            const std::string_view run =
                text_.substr(at_, (quote == std::string_view::npos ? text_.size() : quote) - at_);
            line_ += std::count(run.begin(), run.end(), '\n');
            Take(run);
            if (quote == std::string_view::npos) {
                at_ = text_.size();
                return false;
            }
            at_ = quote + 1;
            if (at_ < text_.size() && text_[at_] == '"') {
                lines_.Add('"');
                ++at_;
            } else {
                return true;
            }
        }
        return false;
    }

    // A line refused keeps its bytes as they were, so that its cells stay as full as they are
    // and a quote further on means what it means. The bytes are checked for UTF-8 all the
    // same.
    void Take(std::string_view bytes) {
        if (!utf8_) {
            lines_.Add(bytes);
            return;
        }
        const std::size_t before = lines_.CellBytes();
        const TConverted converted = whole_          ? AppendCp1251(bytes, lines_)
                                     : IsUtf8(bytes) ? TConverted::OutsideCp1251
                                                     : TConverted::NotUtf8;
        notUtf8_ = notUtf8_ || converted == TConverted::NotUtf8;
        if (converted != TConverted::Whole) {
            whole_ = false;
            lines_.Truncate(before);
            lines_.Add(bytes);
        }
    }

    std::string_view text_;
    char separator_;
    bool utf8_;
    TListLines& lines_;
    std::vector<TRefusedLine>& refused_;
    std::size_t at_ = 0;
    std::int64_t line_ = 1;
    bool whole_ = true;
    bool unclosed_ = false;
    bool notUtf8_ = false;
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

std::string_view TListLines::Cell(std::size_t line, std::size_t cell) const {
    const std::size_t at = CellsBegin(line) + cell;
    if (at >= CellsEnd(line)) {
        return {};
    }
    const std::size_t begin = at == 0 ? 0 : ends_[at - 1];
    return std::string_view(bytes_).substr(begin, ends_[at] - begin);
}

std::vector<std::string> TListLines::CellsOf(std::size_t line) const {
    std::vector<std::string> cells;
    for (std::size_t cell = 0; cell < Cells(line); ++cell) {
        cells.emplace_back(Cell(line, cell));
    }
    return cells;
}

void TListLines::BeginLine(std::int64_t number) {
    numbers_.push_back(number);
    lineBegin_ = ends_.size();
    byteBegin_ = used_;
}

// An empty value (whose bytes may be nowhere at all) adds nothing.
void TListLines::Add(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
    Grow(bytes.size());
}

// The block grows by at least half, so that a line's bytes are copied few times over.
char* TListLines::Room(std::size_t most) {
    if (used_ + most > bytes_.size()) {
        bytes_.resize(std::max(used_ + most, bytes_.size() + bytes_.size() / 2));
    }
    return bytes_.data() + used_;
}

void TListLines::EndLine() {
    lineEnds_.push_back(static_cast<std::uint32_t>(ends_.size()));
    widest_ = std::max(widest_, ends_.size() - lineBegin_);
}

void TListLines::DropLine() {
    numbers_.pop_back();
    ends_.resize(lineBegin_);
    used_ = byteBegin_;
}

void TListLines::MoveNumbers(std::int64_t lines) {
    for (std::int64_t& number : numbers_) {
        number += lines;
    }
}

void TListLines::Reserve(std::size_t bytes, std::size_t lines) {
    bytes_.resize(std::max(bytes_.size(), bytes));
    ends_.reserve(lines * kFieldCount);
    lineEnds_.reserve(lines);
    numbers_.reserve(lines);
}

std::size_t TListFile::Lines() const {
    std::size_t lines = 0;
    for (const TListLines& part : parts) {
        lines += part.Count();
    }
    return lines;
}

std::size_t TListFile::CellBytes() const {
    std::size_t bytes = 0;
    for (const TListLines& part : parts) {
        bytes += part.CellBytes();
    }
    return bytes;
}

std::vector<std::string> TListFile::FirstCells() const {
    for (const TListLines& part : parts) {
        if (part.Count() > 0) {
            return part.CellsOf(0);
        }
    }
    return {};
}

void ReportLine(TProgress* progress, std::size_t line, std::uint64_t done, std::uint64_t total) {
    constexpr std::size_t kReportEvery = 1 << 14;
    if (progress != nullptr && line % kReportEvery == 0) {
        progress->Report(done, total);
    }
}

TListFile ReadBaseList(std::string_view bytes, TProgress* progress) {
    TListFile list;
    list.format = TListFormat::Base;
    TListLines& lines = list.parts.emplace_back();
    lines.Reserve(bytes.size(), bytes.size() / 64);
    TBaseTextReader reader(bytes);
    std::string_view text;
    for (std::int64_t number = 1; reader.Next(text); ++number) {
        ReportLine(progress, static_cast<std::size_t>(number), reader.Offset(), bytes.size());
        lines.BeginLine(number);
        for (const std::string_view value : SplitLine(text)) {
            lines.Add(value);
            lines.EndCell();
        }
        EndOrDrop(lines);
    }
    list.columns = lines.Widest();
    return list;
}

namespace {

// Where each part of the text starts: just after a line break, so that a part starts a line
// unless a quoted cell spans the break, which the cutting then finds out.
std::vector<std::size_t> PartStarts(std::string_view text, std::size_t parts) {
    std::vector<std::size_t> starts{0};
    for (std::size_t part = 1; part < parts; ++part) {
        const std::size_t from = std::max(PartBegin(text.size(), parts, part), starts.back());
        const std::size_t lineBreak = text.find('\n', from);
        starts.push_back(lineBreak == std::string_view::npos ? text.size() : lineBreak + 1);
    }
    starts.push_back(text.size());
    return starts;
}

// One part of the text cut by a thread of its own, its lines numbered from its start.
struct TCutPart {
    TListLines lines;
    std::vector<TRefusedLine> refused;
    std::size_t end = 0;  // where its last line ended
    std::int64_t lineBreaks = 0;
    bool unclosed = false;
    bool notUtf8 = false;
};

TCutPart CutPart(std::string_view text, char separator, bool utf8, std::size_t begin,
                 std::size_t stop, TProgress* progress) {
    TCutPart part;
    part.lines.Reserve(stop - begin, (stop - begin) / 64);
    TCsvCutter cutter(text, separator, utf8, part.lines, part.refused);
    part.end = cutter.Cut(begin, stop, progress);
    part.lineBreaks = cutter.LineBreaks();
    part.unclosed = cutter.Unclosed();
    part.notUtf8 = cutter.NotUtf8();
    return part;
}

// A part is cut as if it started a line; where the part before it ended elsewhere (a quoted
// cell went on over the break), it is cut again, with all after it, from where that one ended.
// Cutting the parts at once reads a large file in a fraction of the time.
constexpr std::size_t kLeastPartBytes = 1 << 20;
// Windows-1251 text is found out in its first line or so.
constexpr std::size_t kUtf8Probe = 1 << 16;

}  // namespace

TListFile ReadCsvList(std::string_view bytes, TProgress* progress) {
    TListFile list;
    list.format = TListFormat::Csv;
    const bool bom = bytes.starts_with(kUtf8Bom);
    if (bom) {
        bytes.remove_prefix(kUtf8Bom.size());
    }
    const std::vector<std::size_t> starts =
        PartStarts(bytes, PartsFor(bytes.size(), kLeastPartBytes));
    const std::size_t parts = starts.size() - 1;
    const char separator = SeparatorOf(bytes);
    std::vector<TCutPart> cut(parts);
    const auto cutAll = [&](bool utf8) {
        RunOnThreads(parts, [&](std::size_t part) {
            cut[part] = CutPart(bytes, separator, utf8, starts[part], starts[part + 1],
                                part == 0 ? progress : nullptr);
        });
    };
    // Text that is UTF-8 at its start is cut as UTF-8, which checks the rest on the way; text
    // that is not after all is cut again as Windows-1251.
    bool utf8 = bom || IsUtf8(bytes.substr(0, std::min(bytes.size(), kUtf8Probe)));
    cutAll(utf8);
    if (utf8 && !bom &&
        std::any_of(cut.begin(), cut.end(), [](const TCutPart& part) { return part.notUtf8; })) {
        utf8 = false;
        cutAll(utf8);
    }
    std::int64_t lineBreaks = 0;
    for (std::size_t part = 0; part < cut.size(); ++part) {
        if (part > 0 && cut[part - 1].end != starts[part]) {
            cut[part] = CutPart(bytes, separator, utf8, cut[part - 1].end, bytes.size(), nullptr);
            cut.resize(part + 1);
        }
        TCutPart& done = cut[part];
        done.lines.MoveNumbers(lineBreaks);
        for (TRefusedLine& refused : done.refused) {
            refused.number += lineBreaks;
        }
        lineBreaks += done.lineBreaks;
        list.columns = std::max(list.columns, done.lines.Widest());
        list.parts.push_back(std::move(done.lines));
        list.refused.insert(list.refused.end(), done.refused.begin(), done.refused.end());
        if (done.unclosed) {
            break;  // what follows an open quote is no line of the list
        }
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
    TListLines& lines = list.parts.emplace_back();
    std::vector<std::string> cells;
    QXmlStreamReader xml(
        QByteArray::fromRawData(sheet->data(), static_cast<qsizetype>(sheet->size())));
    std::string converted;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"row") {
            continue;
        }
        const std::int64_t number = xml.attributes().value(QLatin1StringView("r")).toLongLong();
        cells.clear();
        ReportLine(progress, static_cast<std::size_t>(number),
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
                                   std::to_string(number));
            }
            if (static_cast<std::size_t>(cell.column) >= cells.size()) {
                cells.resize(static_cast<std::size_t>(cell.column) + 1);
            }
            whole = Utf8ToCp1251(text->toStdString(), converted) && whole;
            cells[static_cast<std::size_t>(cell.column)] = converted;
        }
        if (!whole) {
            list.refused.push_back({.number = number, .fault = TLineFault::OutsideCp1251});
            continue;
        }
        lines.BeginLine(number);
        for (const std::string& cell : cells) {
            lines.Add(cell);
            lines.EndCell();
        }
        EndOrDrop(lines);
    }
    ThrowIfBroken(xml, kFirstSheet);
    list.columns = lines.Widest();
    return list;
}

TListFile ReadListFile(const std::string& path, TProgress* progress) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name =
        std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (name == "baza.txt") {
        return ReadBaseList(ReadWhole(path).View(), progress);
    }
    const TFileBytes bytes = ReadWhole(path);
    if (bytes.View().starts_with("PK\x03\x04")) {
        return ReadXlsxList(path, progress);
    }
    return ReadCsvList(bytes.View(), progress);
}
