#pragma once

#include <string>

// Tells a second copy of the program that this one has the register loaded: an advisory
// lock (flock) on a small empty file beside the register, ".baza.txt.lock" for "baza.txt".
// The lock belongs to the open file, so the system lets it go whenever this copy ends, by a
// crash or a kill as well; the file itself stays, as removing it could let two copies lock
// two different files. Nothing here ever waits for the lock.
//
// Where no lock file can be made or opened (a folder the user may not write), the lock is
// taken on "baza.txt" itself, which every copy can open; since a Save puts a new file in its
// place, the lock then follows it (Renew).
//
// The lock only warns: it keeps no other program away from the files.
class TRegisterLock {
public:
    TRegisterLock() = default;
    ~TRegisterLock();
    TRegisterLock(const TRegisterLock&) = delete;
    TRegisterLock& operator=(const TRegisterLock&) = delete;

    // Takes the lock for the register `path`, unless this copy holds it already. False only
    // when another copy holds it. Where no lock can be had at all (a file system without
    // locks, no file to lock) there is no other copy to warn of: true, and nothing is held.
    bool Take(const std::string& path);

    // After a Save: a lock held on "baza.txt" itself moves to the file now under the name.
    void Renew(const std::string& path);

    bool Held() const { return fd_ >= 0; }
    void Release();

    static std::string LockName(const std::string& path);

private:
    int fd_ = -1;
    bool onDataFile_ = false;
};
