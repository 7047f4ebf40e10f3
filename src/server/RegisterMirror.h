#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "registry/AutoArray.h"

// A client's copy of the shared register: the entries in the server's order, each with the
// id and the version of its row. The changes come as the server's change log states them,
// by row id; every value is stored exactly as given.
class TRegisterMirror {
public:
    // The entries are kept in `registry`, which must outlive the mirror.
    explicit TRegisterMirror(Torvel& registry) : register_(registry) {}

    const Torvel& Register() const { return register_; }
    std::int32_t Count() const { return register_.Count(); }
    std::int64_t IdAt(std::int32_t index) const { return ids_[static_cast<std::size_t>(index)]; }
    std::int64_t VersionAt(std::int32_t index) const {
        return versions_[static_cast<std::size_t>(index)];
    }
    std::optional<std::int32_t> IndexOf(std::int64_t id) const;

    // The register and its rows, as read whole.
    void Replace(Torvel registry, std::vector<std::int64_t> ids,
                 std::vector<std::int64_t> versions);
    void Append(std::int64_t id, std::int64_t version, const TValueViews& values);
    // Each of these returns false, changing nothing, for a row it does not hold.
    bool InsertBefore(std::int64_t beforeId, std::int64_t id, std::int64_t version,
                      const TValueViews& values);
    bool Put(std::int64_t id, std::int64_t version, const TValueViews& values);
    bool Remove(std::int64_t id);
    // Puts the entries in the order of the ids, as every copy and the server take an order:
    // an id of no entry here, or one met before, is passed over (a deleted entry's id stays in
    // the server's order until the order is next written); entries the ids do not name come
    // first, in ascending order of id, so that what is added at the end later stays after
    // them.
    void OrderAs(const std::vector<std::int64_t>& ids);
    void SortBy(TSortKey key);
    // Puts the entry at index order[i] at position i; false, changing nothing, for an order
    // that is no permutation of the indices.
    bool Reorder(const std::vector<std::uint32_t>& order);
    // The rows' ids and versions, in order, moved out (for a mirror read whole).
    std::vector<std::int64_t> TakeIds() { return std::move(ids_); }
    std::vector<std::int64_t> TakeVersions() { return std::move(versions_); }

private:
    Torvel& register_;
    std::vector<std::int64_t> ids_;
    std::vector<std::int64_t> versions_;
};
