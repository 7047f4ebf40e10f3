#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// PostgreSQL's binary COPY format, in which bytea values travel as their bytes: no escaping,
// so every byte of a Windows-1251 value arrives as it left.

// Reads the rows of a COPY ... TO STDOUT (FORMAT binary) from pieces cut anywhere.
class TCopyBinaryReader {
public:
    using TRow = std::vector<std::string_view>;

    // Hands each row completed by this piece to `take`; the views are valid only during the
    // call. A stream that is not binary COPY data throws EInOutError.
    void Feed(std::string_view piece, const std::function<void(const TRow&)>& take);
    // True once the stream's end mark has been read.
    bool Finished() const { return finished_; }

private:
    // Reads the header or one row from the front of `bytes`: the bytes it took, or 0 when
    // they do not hold it whole yet.
    std::size_t ReadHeader(std::string_view bytes);
    std::size_t ReadRow(std::string_view bytes, TRow& row);
    // Reads what `bytes` holds whole; the bytes taken.
    std::size_t ReadAll(std::string_view bytes, const std::function<void(const TRow&)>& take);

    // The start of a row cut off at the end of a piece, until the rest comes.
    std::string rest_;
    bool headerRead_ = false;
    bool finished_ = false;
};

// Writes the data of a COPY ... FROM STDIN (FORMAT binary).
class TCopyBinaryWriter {
public:
    TCopyBinaryWriter();
    void BeginRow(int fields);
    void Bytes(std::string_view value);
    void Int64(std::int64_t value);
    // The data with its end mark.
    std::string Finish();

private:
    void Int16(std::int32_t value);
    void Int32(std::int32_t value);
    void PutBigEndian(std::uint64_t value, int bytes);

    std::string data_;
};
