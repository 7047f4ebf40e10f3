/*
 * Parks a single allocating thread in a polling loop, steered by globals that all hold objects
 * share.
 */
#include "AllocationHold.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<std::size_t> gFrom = 0;  // no hold while zero
std::atomic<std::thread::id> gOwner{};
std::atomic<bool> gTaken = false;
std::atomic<bool> gReleased = false;

}  // namespace

TAllocationHold::TAllocationHold(std::size_t bytes) {
    gOwner = std::this_thread::get_id();
    gTaken = false;
    gReleased = false;
    // Armed last, so that Pass finds the owner and both flags already set.
    gFrom = bytes;
}

TAllocationHold::~TAllocationHold() {
    Release();
    gFrom = 0;
}

bool TAllocationHold::Holding() const {
    return gTaken.load();
}

void TAllocationHold::Release() {
    gReleased = true;
}

void allocationhold::Pass(std::size_t bytes) {
    const std::size_t from = gFrom.load();
    // The exchange stands last because it uses up the one hold: with 100 bytes set, an allocation
    // of 99 leaves it free.
    if (from == 0 || bytes < from || std::this_thread::get_id() == gOwner.load() ||
        gTaken.exchange(true)) {
        return;
    }
    while (!gReleased.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
