#include "server/CopyBinary.h"

#include <cstring>

#include "files/InOutError.h"

namespace {

// "PGCOPY\n\377\r\n\0", the flags (none) and the length of the header extension (none).
constexpr char kSignature[] = "PGCOPY\n\377\r\n";
constexpr std::size_t kSignatureBytes = 11;
constexpr std::size_t kHeaderBytes = kSignatureBytes + 8;

std::uint32_t BigEndian(const char* at, std::size_t bytes) {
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
    buffer_.append(piece);
    if (!headerRead_ && !ReadHeader()) {
        return;
    }
    TRow row;
    while (!finished_ && ReadRow(row)) {
        if (!finished_) {
            take(row);
        }
    }
    // The unread rest moves to the front once most of the buffer is read.
    if (at_ > buffer_.size() / 2) {
        buffer_.erase(0, at_);
        at_ = 0;
    }
}

bool TCopyBinaryReader::ReadHeader() {
    if (buffer_.size() < kHeaderBytes) {
        return false;
    }
    if (std::memcmp(buffer_.data(), kSignature, kSignatureBytes) != 0) {
        Malformed();
    }
    const std::uint32_t extension = BigEndian(buffer_.data() + kSignatureBytes + 4, 4);
    if (buffer_.size() < kHeaderBytes + extension) {
        return false;
    }
    at_ = kHeaderBytes + extension;
    headerRead_ = true;
    return true;
}

bool TCopyBinaryReader::ReadRow(TRow& row) {
    const char* data = buffer_.data();
    std::size_t at = at_;
    if (buffer_.size() - at < 2) {
        return false;
    }
    const auto fields = static_cast<std::int16_t>(BigEndian(data + at, 2));
    at += 2;
    if (fields == -1) {
        at_ = at;
        finished_ = true;
        return true;
    }
    if (fields < 0) {
        Malformed();
    }
    row.clear();
    for (std::int16_t i = 0; i < fields; ++i) {
        if (buffer_.size() - at < 4) {
            return false;
        }
        const auto length = static_cast<std::int32_t>(BigEndian(data + at, 4));
        at += 4;
        if (length < 0) {
            // The register's columns are never null.
            Malformed();
        }
        if (buffer_.size() - at < static_cast<std::size_t>(length)) {
            return false;
        }
        row.emplace_back(data + at, static_cast<std::size_t>(length));
        at += static_cast<std::size_t>(length);
    }
    at_ = at;
    return true;
}

TCopyBinaryWriter::TCopyBinaryWriter() {
    data_.append(kSignature, kSignatureBytes);
    Int32(0);
    Int32(0);
}

void TCopyBinaryWriter::Int16(std::int32_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    data_.push_back(static_cast<char>(bits >> 8));
    data_.push_back(static_cast<char>(bits & 0xFF));
}

void TCopyBinaryWriter::Int32(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) {
        data_.push_back(static_cast<char>((bits >> shift) & 0xFF));
    }
}

void TCopyBinaryWriter::BeginRow(int fields) {
    Int16(fields);
}

void TCopyBinaryWriter::Bytes(std::string_view value) {
    Int32(static_cast<std::int32_t>(value.size()));
    data_.append(value);
}

void TCopyBinaryWriter::Numeric(std::uint64_t value) {
    // Base-10000 digits, the most significant first, without trailing zero digits (the
    // weight says where the point is).
    std::vector<std::int32_t> digits;
    for (std::uint64_t rest = value; rest > 0; rest /= 10000) {
        digits.insert(digits.begin(), static_cast<std::int32_t>(rest % 10000));
    }
    const auto weight = static_cast<std::int32_t>(digits.size()) - 1;
    while (!digits.empty() && digits.back() == 0) {
        digits.pop_back();
    }
    Int32(static_cast<std::int32_t>(8 + 2 * digits.size()));
    Int16(static_cast<std::int32_t>(digits.size()));
    Int16(digits.empty() ? 0 : weight);
    Int16(0);  // positive
    Int16(0);  // no decimals
    for (const std::int32_t digit : digits) {
        Int16(digit);
    }
}

std::string TCopyBinaryWriter::Finish() {
    Int16(-1);
    return std::move(data_);
}
