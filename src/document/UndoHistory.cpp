/*
 * Keeps made and taken-back changes in one deque split by done_: undo reads the step just below
 * it, redo the step at it. Looking and moving are separate: NextUndo and NextRedo change nothing,
 * and done_ shifts only when the caller reports with Undone or Redone. bytes_ follows each push
 * and pop, so the budget is checked without walking the steps.
 */
#include "document/UndoHistory.h"

#include <utility>

namespace {

// What the values hold beyond the strings themselves, which the change holds in place.
std::size_t HeldBytes(const TChange::TValues& values) {
    std::size_t bytes = 0;
    for (const std::string& value : values) {
        bytes += value.capacity() > sizeof(std::string) ? value.capacity() : 0;
    }
    return bytes;
}

std::size_t ChangeBytes(const TChange& change) {
    // sizeof(TChange) covers the variant in place, so a branch adds only memory held outside it: a
    // reorder with capacity 1000 adds 4000 bytes.
    return sizeof(TChange) +
           std::visit(
               TOverloaded{
                   [](const TChange::TAdd& add) { return HeldBytes(add.values); },
                   [](const TChange::TEdit& edit) { return HeldBytes(edit.values); },
                   [](const TChange::TInsert& insert) { return HeldBytes(insert.stored); },
                   [](const TChange::TPut& put) { return HeldBytes(put.stored); },
                   [](const TChange::TDelete&) { return std::size_t{0}; },
                   [](const TChange::TSort&) { return std::size_t{0}; },
                   [](const TChange::TTruncate&) { return std::size_t{0}; },
                   [](const TChange::TReorder& reorder) {
                       return reorder.formerIndexAt.capacity() * sizeof(std::uint32_t);
                   },
                   [](const TChange::TAppend& append) { return append.rows.Bytes(); },
                   [](const TChange::TAppendStored& append) { return append.stored.Bytes(); }},
               change.what);
}

}  // namespace

std::size_t TUndoStep::Bytes() const {
    return ChangeBytes(change) + ChangeBytes(undo);
}

void TUndoHistory::Clear() {
    steps_.clear();
    done_ = 0;
    bytes_ = 0;
}

void TUndoHistory::Record(TChange change, TChange undo, std::size_t budget) {
    // With 5 steps and done_ at 3, the two taken back go first; the new step then lands at index 3
    // and done_ becomes 4, the deque's size.
    while (steps_.size() > done_) {
        bytes_ -= steps_.back().Bytes();
        steps_.pop_back();
    }
    steps_.push_back({.change = std::move(change), .undo = std::move(undo)});
    bytes_ += steps_.back().Bytes();
    ++done_;
    DropOldest(budget);
}

const TUndoStep* TUndoHistory::NextUndo() const {
    return done_ > 0 ? &steps_[done_ - 1] : nullptr;
}

const TUndoStep* TUndoHistory::NextRedo() const {
    return done_ < steps_.size() ? &steps_[done_] : nullptr;
}

void TUndoHistory::Undone() {
    if (done_ > 0) {
        --done_;
    }
}

void TUndoHistory::Redone() {
    if (done_ < steps_.size()) {
        ++done_;
    }
}

void TUndoHistory::DropOldest(std::size_t budget) {
    // Record has just emptied the redo part, so the front step is a made one and done_ must fall
    // with it.
    while (steps_.size() > kKeptSteps && bytes_ > budget) {
        bytes_ -= steps_.front().Bytes();
        steps_.pop_front();
        --done_;
    }
}
