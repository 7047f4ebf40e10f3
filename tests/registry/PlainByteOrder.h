#pragma once

#include <cstddef>
#include <string_view>

// The byte order written out plainly, as the tests' reference for the registry's fast paths:
// unsigned bytes from the first on, and a proper prefix before the longer text.
inline bool PlainByteLess(std::string_view a, std::string_view b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y) {
            return x < y;
        }
    }
    return a.size() < b.size();
}
