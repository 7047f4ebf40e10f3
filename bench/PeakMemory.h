#pragma once

// The growth of the process's peak resident size through one piece of work: VmHWM after it
// less the resident size before it, with the peak reset to that size first. Memory the
// allocator holds free is given back before, so the work cannot hide in it.
#include <malloc.h>

#include <cstddef>
#include <fstream>
#include <string>

inline std::size_t StatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stoul(line.substr(field.size() + 1));
        }
    }
    return 0;
}

template <typename Work>
std::size_t PeakGrowthBytes(Work&& work) {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const std::size_t before = StatusKilobytes("VmRSS");
    work();
    return (StatusKilobytes("VmHWM") - before) * 1024;
}
