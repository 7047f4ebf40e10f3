#pragma once

#include <string>
#include <string_view>

// How an exported text file holds the register's Windows-1251 bytes: as UTF-8 behind a
// byte-order mark, which spreadsheets take for UTF-8, or as the bytes themselves.
enum class TByteEncoding { Utf8WithBom, Windows1251 };

// What the file begins with: the byte-order mark, or nothing.
std::string_view Preamble(TByteEncoding encoding);

// Appends the Windows-1251 bytes to `out` in the given encoding.
void AppendEncoded(std::string& out, std::string_view cp1251, TByteEncoding encoding);

// The Windows-1251 bytes as UTF-8.
std::string Utf8Of(std::string_view cp1251);
