/*
 * Applies changes given by row id to a register whose entries are addressed by position. The ids
 * and the versions lie in two lists parallel to the register, so position i means the same row in
 * all three, and every change here must touch all three alike. A change to one row first turns its
 * id into a position with IndexOf, a linear search, and gives up before touching anything when the
 * id is not found. OrderAs and SortBy work out a whole order and hand it to Reorder, which moves
 * the three together.
 */
#include "server/RegisterMirror.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace {

// The index of each id among the rows: open addressing, for the millions of ids of a large
// register's order, which a node-based map would take seconds to hold.
class TIdIndex {
public:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    // The table's size is the power of two above twice the number of ids: 3 ids give 8 slots and a
    // shift of 61, 4 ids give 16. So more than half of the slots stay empty, which is what ends
    // the probing here and in Find. The members are initialized in their declared order, each from
    // the one before.
    explicit TIdIndex(const std::vector<std::int64_t>& ids)
        : shift_(64 - static_cast<int>(std::bit_width(std::max<std::size_t>(ids.size() * 2, 2)))),
          ids_(std::size_t{1} << (64 - shift_)),
          indices_(ids_.size(), kNone) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            std::size_t slot = SlotOf(ids[i]);
            while (indices_[slot] != kNone) {
                slot = (slot + 1) & (ids_.size() - 1);
            }
            ids_[slot] = ids[i];
            indices_[slot] = static_cast<std::uint32_t>(i);
        }
    }

    std::uint32_t Find(std::int64_t id) const {
        for (std::size_t slot = SlotOf(id);; slot = (slot + 1) & (ids_.size() - 1)) {
            // An empty slot holds kNone, so the same return answers for a missing id. Emptiness is
            // read from the index alone, which leaves every id value, zero included, usable as a
            // key.
            if (indices_[slot] == kNone || ids_[slot] == id) {
                return indices_[slot];
            }
        }
    }

private:
    std::size_t SlotOf(std::int64_t id) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(id) * 0x9E3779B97F4A7C15ULL) >>
                                        shift_);
    }

    int shift_;
    std::vector<std::int64_t> ids_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace

// From the last entry back: a list taken back is removed from its last entry back, each then
// found at once.
std::optional<std::int32_t> TRegisterMirror::IndexOf(std::int64_t id) const {
    const auto found = std::find(ids_.rbegin(), ids_.rend(), id);
    if (found == ids_.rend()) {
        return std::nullopt;
    }
    // Turns the reverse position into a forward one: with three ids, a match on the last gives 3 -
    // 0 - 1 = 2.
    return static_cast<std::int32_t>(ids_.rend() - found - 1);
}

// The assignment goes through the reference, into the register the mirror was built on. Both lists
// must be as long as the new register; nothing here checks it.
void TRegisterMirror::Replace(Torvel registry, std::vector<std::int64_t> ids,
                              std::vector<std::int64_t> versions) {
    register_ = std::move(registry);
    ids_ = std::move(ids);
    versions_ = std::move(versions);
}

void TRegisterMirror::Append(std::int64_t id, std::int64_t version, const TValueViews& values) {
    register_.Insert(register_.Count(), values);
    ids_.push_back(id);
    versions_.push_back(version);
}

bool TRegisterMirror::InsertBefore(std::int64_t beforeId, std::int64_t id, std::int64_t version,
                                   const TValueViews& values) {
    // Zero stands for the end of the register, not for a row.
    if (beforeId == 0) {
        Append(id, version, values);
        return true;
    }
    const std::optional<std::int32_t> index = IndexOf(beforeId);
    if (!index) {
        return false;
    }
    register_.Insert(*index, values);
    ids_.insert(ids_.begin() + *index, id);
    versions_.insert(versions_.begin() + *index, version);
    return true;
}

bool TRegisterMirror::Put(std::int64_t id, std::int64_t version, const TValueViews& values) {
    const std::optional<std::int32_t> index = IndexOf(id);
    if (!index) {
        return false;
    }
    register_.Put(*index, values);
    versions_[static_cast<std::size_t>(*index)] = version;
    return true;
}

bool TRegisterMirror::Remove(std::int64_t id) {
    const std::optional<std::int32_t> index = IndexOf(id);
    if (!index) {
        return false;
    }
    // Delete counts entries from one, unlike Insert and Put.
    register_.Delete(*index + 1);
    ids_.erase(ids_.begin() + *index);
    versions_.erase(versions_.begin() + *index);
    return true;
}

// With rows 5, 7, 9, 3 and the ids 9, 4, 5, 9, the named indices are 2, 0; the unnamed rows 7 and
// 3 go in front by id as 3, 1, and the rows end as 3, 7, 9, 5.
void TRegisterMirror::OrderAs(const std::vector<std::int64_t>& ids) {
    const TIdIndex indexOf(ids_);
    std::vector<std::uint32_t> order;
    order.reserve(ids_.size());
    std::vector<bool> placed(ids_.size(), false);
    for (const std::int64_t id : ids) {
        const std::uint32_t index = indexOf.Find(id);
        if (index != TIdIndex::kNone && !placed[index]) {
            placed[index] = true;
            order.push_back(index);
        }
    }
    if (order.size() < ids_.size()) {
        std::vector<std::uint32_t> unnamed;
        for (std::size_t i = 0; i < placed.size(); ++i) {
            if (!placed[i]) {
                unnamed.push_back(static_cast<std::uint32_t>(i));
            }
        }
        std::sort(unnamed.begin(), unnamed.end(),
                  [this](std::uint32_t a, std::uint32_t b) { return ids_[a] < ids_[b]; });
        order.insert(order.begin(), unnamed.begin(), unnamed.end());
    }
    Reorder(order);
}

void TRegisterMirror::SortBy(TSortKey key) {
    const std::vector<std::uint32_t> order = register_.SortOrder(key);
    if (!order.empty()) {
        Reorder(order);
    }
}

bool TRegisterMirror::Reorder(const std::vector<std::uint32_t>& order) {
    // The register goes first because it judges the order: only one it accepts may subscript the
    // lists below unchecked.
    if (!register_.Reorder(order)) {
        return false;
    }
    std::vector<std::int64_t> ids(order.size());
    std::vector<std::int64_t> versions(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        ids[i] = ids_[order[i]];
        versions[i] = versions_[order[i]];
    }
    ids_ = std::move(ids);
    versions_ = std::move(versions);
    return true;
}
