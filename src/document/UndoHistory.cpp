#include "document/UndoHistory.h"

#include <utility>

namespace {

std::size_t ChangeBytes(const TChange& change) {
    std::size_t bytes =
        sizeof(TChange) + change.order.capacity() * sizeof(std::uint32_t) + change.rows.Bytes();
    for (const std::string& value : change.values) {
        bytes += value.capacity() > sizeof(std::string) ? value.capacity() : 0;
    }
    return bytes;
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
    while (steps_.size() > kKeptSteps && bytes_ > budget) {
        bytes_ -= steps_.front().Bytes();
        steps_.pop_front();
        --done_;
    }
}
