#pragma once

#include <cstdint>

// Long file work reports how far it has come; the user interface decides how to show it.
class TProgress {
public:
    virtual ~TProgress() = default;
    virtual void Report(std::uint64_t done, std::uint64_t total) = 0;
};
