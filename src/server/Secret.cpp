#include "server/Secret.h"

#include <sys/prctl.h>

#include <cstring>
#include <mutex>
#include <utility>

namespace {

// How many secrets are held, and whether the process could be dumped before the first.
std::mutex heldLock;
int heldCount = 0;
int dumpableBefore = 1;

void TakeHold() {
    const std::lock_guard<std::mutex> guard(heldLock);
    if (heldCount++ == 0) {
        dumpableBefore = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
        ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    }
}

void GiveHoldBack() {
    const std::lock_guard<std::mutex> guard(heldLock);
    if (--heldCount == 0 && dumpableBefore > 0) {
        ::prctl(PR_SET_DUMPABLE, dumpableBefore, 0, 0, 0);
    }
}

}  // namespace

void WipeString(std::string& value) {
    // The bytes past the end belong to the buffer as well: a shorter value may have been
    // written over a longer one.
    ::explicit_bzero(value.data(), value.capacity());
    value.clear();
}

TSecret::TSecret(std::string&& value) {
    if (value.empty()) {
        return;
    }
    Hold();
    value_.reserve(value.size());
    value_.assign(value);
    WipeString(value);
}

TSecret::TSecret(const TSecret& other) {
    if (!other.value_.empty()) {
        Hold();
        value_.reserve(other.value_.size());
        value_.assign(other.value_);
    }
}

TSecret& TSecret::operator=(const TSecret& other) {
    if (this != &other) {
        TSecret copy(other);
        Wipe();
        if (!copy.value_.empty()) {
            Hold();
            value_.reserve(copy.value_.size());
            value_.assign(copy.value_);
        }
    }
    return *this;
}

TSecret::~TSecret() {
    Wipe();
}

void TSecret::Hold() {
    if (!held_) {
        TakeHold();
        held_ = true;
    }
}

void TSecret::Wipe() {
    WipeString(value_);
    if (held_) {
        GiveHoldBack();
        held_ = false;
    }
}
