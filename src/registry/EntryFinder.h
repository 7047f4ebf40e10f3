#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "registry/FindQuery.h"

class Torvel;

// Runs finds over a register: the register split in parts, one for each of the threads that
// pay (WorkThreads()), and
// each find given up as soon as `abandon` turns true, so that a newer query need not wait.
// It remembers its last complete result while that is small, and a query that narrows the
// last one looks only among those entries.
class TEntryFinder {
public:
    // On at most `threads` threads (0: WorkThreads()).
    explicit TEntryFinder(std::size_t threads = 0) : threads_(threads) {}

    // The positions of the matching entries in register order; none when abandoned. An empty
    // query finds every entry. The register must not change while this runs.
    std::optional<std::vector<std::int32_t>> Find(const Torvel& registry, const TFindQuery& query,
                                                  const std::atomic<bool>& abandon);

    // The register has changed: the remembered result no longer holds.
    void Forget();

    // Whether the last Find looked only among the result before it.
    bool LastNarrowed() const { return lastNarrowed_; }

private:
    void Remember(const Torvel& registry, const TFindQuery& query,
                  const std::vector<std::int32_t>& found);

    std::size_t threads_;
    std::optional<TFindQuery> previousQuery_;
    std::vector<std::int32_t> previous_;
    const Torvel* previousRegistry_ = nullptr;
    bool lastNarrowed_ = false;
};
