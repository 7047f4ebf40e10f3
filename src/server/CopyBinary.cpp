/*
 * Reads and writes PostgreSQL's binary COPY stream: a header, rows of length-prefixed fields, and
 * a field count of -1 as the end mark, with all numbers big-endian. The reader hands each whole
 * row to the callback and keeps the unread tail for the next piece, so a row cut in two is parsed
 * again from its start. The writer appends to one string: the constructor puts the header, then
 * BeginRow and the row's values follow for each row, and Finish comes last.
 */
#include "server/CopyBinary.h"

#include <utility>

#include "os/InOutError.h"

namespace {

// "PGCOPY\n\377\r\n\0", the flags (none) and the length of the header extension (none).
constexpr char kSignature[] = "PGCOPY\n\377\r\n";
// Ten written characters and the literal's own terminating zero, which is the signature's last
// byte; strlen would miss it.
constexpr std::size_t kSignatureBytes = 11;
constexpr std::size_t kHeaderBytes = kSignatureBytes + 8;

std::uint32_t ReadBigEndian(const char* at, std::size_t bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        value = (value << 8) | static_cast<unsigned char>(at[i]);
    }
    return value;
}

[[noreturn]] void Malformed() {
    throw EInOutError::Server("Server error: the register's data arrived damaged");
}

}  // namespace

void TCopyBinaryReader::Feed(std::string_view piece, const std::function<void(const TRow&)>& take) {
    // A server sends one row a piece, so the rows are mostly read where they arrive.
    if (rest_.empty()) {
        const std::size_t taken = ReadAll(piece, take);
        rest_.assign(piece.substr(taken));
        return;
    }
    rest_.append(piece);
    const std::size_t taken = ReadAll(rest_, take);
    // Erased only after ReadAll is done, because the rows it hands out are views into this string.
    rest_.erase(0, taken);
}

std::size_t TCopyBinaryReader::ReadAll(std::string_view bytes,
                                       const std::function<void(const TRow&)>& take) {
    std::size_t at = 0;
    if (!headerRead_) {
        at = ReadHeader(bytes);
        if (at == 0) {
            return 0;
        }
        headerRead_ = true;
    }
    TRow row;
    while (!finished_) {
        const std::size_t taken = ReadRow(bytes.substr(at), row);
        if (taken == 0) {
            break;
        }
        at += taken;
        // The end mark also counts as bytes taken, two of them, but it is no row and must not
        // reach `take`.
        if (!finished_) {
            take(row);
        }
    }
    return at;
}

std::size_t TCopyBinaryReader::ReadHeader(std::string_view bytes) {
    if (bytes.size() < kHeaderBytes) {
        return 0;
    }
    if (bytes.substr(0, kSignatureBytes) != std::string_view(kSignature, kSignatureBytes)) {
        Malformed();
    }
    // The four bytes of flags are passed over; these four give the length of the extension, which
    // is skipped as well.
    const std::uint32_t extension = ReadBigEndian(bytes.data() + kSignatureBytes + 4, 4);
    if (bytes.size() < kHeaderBytes + extension) {
        return 0;
    }
    return kHeaderBytes + extension;
}

std::size_t TCopyBinaryReader::ReadRow(std::string_view bytes, TRow& row) {
    if (bytes.size() < 2) {
        return 0;
    }
    // The cast to a signed 16-bit number turns the bytes FF FF into -1, the end mark.
    const auto fields = static_cast<std::int16_t>(ReadBigEndian(bytes.data(), 2));
    std::size_t at = 2;
    if (fields == -1) {
        finished_ = true;
        return at;
    }
    if (fields < 0) {
        Malformed();
    }
    row.clear();
    for (std::int16_t i = 0; i < fields; ++i) {
        // `at` never passes the end of `bytes`, since each step forward is checked first, so this
        // unsigned subtraction cannot wrap.
        if (bytes.size() - at < 4) {
            return 0;
        }
        const auto length = static_cast<std::int32_t>(ReadBigEndian(bytes.data() + at, 4));
        at += 4;
        if (length < 0) {
            // The register's columns are never null.
            Malformed();
        }
        if (bytes.size() - at < static_cast<std::size_t>(length)) {
            return 0;
        }
        row.push_back(bytes.substr(at, static_cast<std::size_t>(length)));
        at += static_cast<std::size_t>(length);
    }
    return at;
}

TCopyBinaryWriter::TCopyBinaryWriter() {
    data_.append(kSignature, kSignatureBytes);
    Int32(0);
    Int32(0);
}

void TCopyBinaryWriter::PutBigEndian(std::uint64_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        data_.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

void TCopyBinaryWriter::Int16(std::int32_t value) {
    PutBigEndian(static_cast<std::uint16_t>(value), 2);
}

void TCopyBinaryWriter::Int32(std::int32_t value) {
    PutBigEndian(static_cast<std::uint32_t>(value), 4);
}

// The caller must add exactly `fields` values after this; nothing here counts them.
void TCopyBinaryWriter::BeginRow(int fields) {
    Int16(fields);
}

void TCopyBinaryWriter::Bytes(std::string_view value) {
    Int32(static_cast<std::int32_t>(value.size()));
    data_.append(value);
}

void TCopyBinaryWriter::Int64(std::int64_t value) {
    Int32(8);
    PutBigEndian(static_cast<std::uint64_t>(value), 8);
}

// The data is moved out, so one writer serves one stream.
std::string TCopyBinaryWriter::Finish() {
    Int16(-1);
    return std::move(data_);
}
