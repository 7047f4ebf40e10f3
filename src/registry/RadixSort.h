#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The order that sorts the keys ascending as unsigned bytes, equal keys keeping their order:
// the indices of the keys, the smallest key's first.
std::vector<std::uint32_t> StableByteOrder(const std::vector<std::string_view>& keys);
