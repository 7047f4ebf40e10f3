#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry/FieldRules.h"

// How a typed text must meet a value. The last two are for the year of inspection only: the
// value, read as a whole number, is before the typed year, or not after it.
enum class TFindHow { Contains, StartsWith, Equals, Before, NotAfter };

inline bool ComparesYears(TFindHow how) {
    return how == TFindHow::Before || how == TFindHow::NotAfter;
}

// One word of a find, folded as the stored text is looked at: `text` for every field but the
// registration number, `plate` for that one.
struct TFindWord {
    std::string text;
    std::string plate;
};

// What the find bar looks for: the typed text (Windows-1251), where (one field or all eight)
// and how. Blanks at both ends do not count. "Contains" takes the text word by word, each
// word to be found in one of the fields; "starts with" and "equals" take it whole, inner
// blanks included, since a value such as an address has blanks of its own. "Before" and "not
// after" look at the year of inspection whatever field is given, and a typed text that is no
// year finds nothing, as does a stored year that is no number.
class TFindQuery {
public:
    TFindQuery() = default;
    TFindQuery(std::string_view typed, std::optional<TField> field, TFindHow how);

    // Nothing typed: every entry matches.
    bool Empty() const { return words_.empty(); }
    const std::vector<TFindWord>& Words() const { return words_; }
    std::optional<TField> Field() const { return field_; }
    TFindHow How() const { return how_; }
    bool Looks(TField field) const { return !field_ || *field_ == field; }
    // The typed year of "before" and "not after"; none when what was typed is no year.
    std::optional<int> Year() const { return year_; }

    // True when every entry this query finds is found by `wider` too, so that this query need
    // only look among wider's result.
    bool Narrows(const TFindQuery& wider) const;

    bool operator==(const TFindQuery& other) const;

private:
    std::vector<TFindWord> words_;
    std::optional<TField> field_;
    TFindHow how_ = TFindHow::Contains;
    std::optional<int> year_;
};
