#pragma once

#include <string>
#include <string_view>

// Case mapping of Windows-1251 text, one byte for each byte. Covers every letter of the
// code page that has a partner of the other case in it; every other byte stays as it is.
char UpperChar(char c);
char LowerChar(char c);

std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

// The same, written to `out`, which has room for text.size() bytes.
void UpperCaseInto(std::string_view text, char* out);
void LowerCaseInto(std::string_view text, char* out);
