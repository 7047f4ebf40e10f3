#pragma once

// The generated register of the benchmarks (seed 1), built in memory without a file.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "registry/AutoArray.h"
#include "tools/BazaGenerator.h"

inline std::unique_ptr<Torvel> GeneratedRegister(std::int64_t count) {
    auto registry = std::make_unique<Torvel>();
    registry->Reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const auto v = bazagen::EntryValues(1, static_cast<std::uint64_t>(i));
        registry->Add(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    }
    return registry;
}
