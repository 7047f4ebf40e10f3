#pragma once

// The identity of a register's text as it is on disk now, taken the long way: one stat and
// every byte read again. What the program keeps of "baza.txt" after Open and Save must be
// exactly this.

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "files/BaseIdentity.h"
#include "os/ContentHash.h"

inline TBaseIdentity BaseIdentityOnDisk(const std::string& path) {
    struct stat info {};
    std::ifstream in(path, std::ios::binary);
    if (!in || ::stat(path.c_str(), &info) != 0) {
        throw std::runtime_error("cannot read " + path);
    }
    TContentHash hash;
    std::string block(std::size_t{1} << 16, '\0');
    std::uint64_t size = 0;
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        hash.Update({block.data(), got});
        size += got;
    }
    return {.size = size,
            .modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec),
            .modifiedNanoseconds = static_cast<std::uint32_t>(info.st_mtim.tv_nsec),
            .hash = hash.Final()};
}
