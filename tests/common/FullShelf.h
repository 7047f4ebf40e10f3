#pragma once

#include <cerrno>
#include <cstring>

#include "os/SysCalls.h"

// A disk that is full for the folder of kept copies (".orvel-backups"): it cannot be made,
// and no file gets a name in it. Everything else works.
class TFullShelf : public TSysCalls {
public:
    int Mkdir(const char* path, mode_t mode) override {
        return OnShelf(path) ? Full() : TSysCalls::Mkdir(path, mode);
    }
    int Link(const char* existing, const char* name) override {
        return OnShelf(name) ? Full() : TSysCalls::Link(existing, name);
    }
    int Rename(const char* from, const char* to) override {
        return OnShelf(to) ? Full() : TSysCalls::Rename(from, to);
    }

private:
    static bool OnShelf(const char* path) { return std::strstr(path, ".orvel-backups") != nullptr; }
    static int Full() {
        errno = ENOSPC;
        return -1;
    }
};
