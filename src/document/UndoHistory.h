#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "registry/Change.h"

// One change that can be taken back: the change as its command made it, which making again
// redoes it, and the change that takes it back.
struct TUndoStep {
    TChange change;
    TChange undo;

    // The bytes the step holds, its values and orders included.
    std::size_t Bytes() const;
};

// The changes since the Open that can be taken back, newest last, and those taken back that
// can be made again. A new change drops what could be made again. It keeps at least the last
// kKeptSteps changes; beyond them, the oldest go while the history holds more than its
// budget of bytes.
class TUndoHistory {
public:
    static constexpr std::size_t kKeptSteps = 100;

    void Clear();

    // A change was made; `budget` is how many bytes the history may hold.
    void Record(TChange change, TChange undo, std::size_t budget);

    // None when there is nothing to take back, or nothing to make again.
    const TUndoStep* NextUndo() const;
    const TUndoStep* NextRedo() const;

    // The step NextUndo gave has been taken back; the step NextRedo gave made again.
    void Undone();
    void Redone();

    std::size_t Steps() const { return steps_.size(); }
    std::size_t Bytes() const { return bytes_; }

private:
    void DropOldest(std::size_t budget);

    std::deque<TUndoStep> steps_;
    std::size_t done_ = 0;  // the steps before this one are made, the others taken back
    std::size_t bytes_ = 0;
};
