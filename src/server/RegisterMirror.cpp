#include "server/RegisterMirror.h"

#include <algorithm>
#include <unordered_map>

// From the last entry back: a list taken back is removed from its last entry back, each then
// found at once.
std::optional<std::int32_t> TRegisterMirror::IndexOf(std::int64_t id) const {
    const auto found = std::find(ids_.rbegin(), ids_.rend(), id);
    if (found == ids_.rend()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(ids_.rend() - found - 1);
}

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
    register_.Delete(*index + 1);
    ids_.erase(ids_.begin() + *index);
    versions_.erase(versions_.begin() + *index);
    return true;
}

bool TRegisterMirror::ReorderAs(const std::vector<std::int64_t>& ids) {
    if (ids.size() != ids_.size()) {
        return false;
    }
    std::unordered_map<std::int64_t, std::uint32_t> indexOf;
    indexOf.reserve(ids_.size());
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        indexOf.emplace(ids_[i], static_cast<std::uint32_t>(i));
    }
    std::vector<std::uint32_t> order;
    order.reserve(ids.size());
    for (const std::int64_t id : ids) {
        const auto found = indexOf.find(id);
        if (found == indexOf.end()) {
            return false;
        }
        order.push_back(found->second);
    }
    return Reorder(order);
}

void TRegisterMirror::SortBy(TSortKey key) {
    const std::vector<std::uint32_t> order = register_.SortOrder(key);
    if (!order.empty()) {
        Reorder(order);
    }
}

bool TRegisterMirror::Reorder(const std::vector<std::uint32_t>& order) {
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
