#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Torvel;

// What the table shows: every entry of the register in register order, or a list of entries
// in the order shown, with a line that says which (UTF-8, for a heading). Print and export
// take their rows from it, so they put out what the user sees.
class TShownRows {
public:
    // Nothing but the title row.
    TShownRows() = default;

    static TShownRows AllEntries(std::string description);
    // 0-based registry indices, in the order shown.
    static TShownRows Entries(std::vector<std::int32_t> indices, std::string description);

    bool ShowsAll() const { return all_; }
    // How many entries there are to put out of the given register.
    std::int64_t Count(const Torvel& base) const;
    // The registry index of the row-th entry shown (0-based).
    std::int32_t EntryAt(std::int64_t row) const;
    const std::string& Description() const { return description_; }
    // The entries shown, unless every entry is.
    const std::vector<std::int32_t>& Indices() const { return indices_; }

private:
    bool all_ = false;
    std::vector<std::int32_t> indices_;
    std::string description_;
};
