#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// How far a long sort has come, reported now and then from both of its threads at once: so much
// done of the whole. Whatever it throws ends the sort and comes out of it, which is how the user
// stops one.
using TSortReport = std::function<void(std::uint64_t done, std::uint64_t total)>;

// The order that sorts the keys ascending as unsigned bytes, equal keys keeping their order:
// the indices of the keys, the smallest key's first. A large set is sorted in parts on
// as many threads as pay (WorkThreads()).
// `threads` bounds the threads (0: WorkThreads()).
std::vector<std::uint32_t> StableByteOrder(const std::vector<std::string_view>& keys,
                                           const TSortReport& report = {}, std::size_t threads = 0);
