#include "registry/CaseMap.h"

#include <array>

namespace {

void MapBytes(std::string_view text, char* out, const std::array<unsigned char, 256>& table) {
    for (const char c : text) {
        *out++ = static_cast<char>(table[static_cast<unsigned char>(c)]);
    }
}

}  // namespace

void UpperCaseInto(std::string_view text, char* out) {
    MapBytes(text, out, casemap::kTables.upper);
}

std::string UpperCase(std::string_view text) {
    std::string out(text.size(), '\0');
    UpperCaseInto(text, out.data());
    return out;
}

std::string LowerCase(std::string_view text) {
    std::string out(text.size(), '\0');
    MapBytes(text, out.data(), casemap::kTables.lower);
    return out;
}
