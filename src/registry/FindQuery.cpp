/*
 * Turns typed text into folded words once, so that later comparisons work on ready forms. The
 * constructor trims the text and, depending on the mode, splits it at blanks or keeps it whole.
 * Narrows and operator== then compare those words place by place, through their text form alone.
 */
#include "registry/FindQuery.h"

#include "registry/EntryChecks.h"
#include "registry/FindFold.h"

namespace {

// The cast keeps bytes from 0x80 up, Cyrillic letters among them, from counting as blanks where
// char is signed.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string Folded(std::string_view word, const findfold::TFoldTable& fold) {
    std::string folded(word.size(), '\0');
    for (std::size_t i = 0; i < word.size(); ++i) {
        folded[i] = static_cast<char>(fold[static_cast<unsigned char>(word[i])]);
    }
    return folded;
}

TFindWord FindWord(std::string_view word) {
    return {Folded(word, findfold::kText), Folded(word, findfold::kPlate)};
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

TFindQuery::TFindQuery(std::string_view typed, std::optional<TField> field, TFindHow how)
    : field_(ComparesYears(how) ? TField::Tex : field), how_(how) {
    std::string_view rest = Trimmed(typed);
    if (ComparesYears(how)) {
        year_ = YearOf(rest);
    }
    if (how != TFindHow::Contains) {
        // The word is kept even when no year was read, so Empty() stays false and the query does
        // not pass for one that matches everything.
        if (!rest.empty()) {
            words_.push_back(FindWord(rest));
        }
        return;
    }
    // `rest` starts with a non-blank here, so each word has at least one byte and the loop ends:
    // "ab  cd" gives "ab", then "cd".
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !IsBlank(rest[end])) {
            ++end;
        }
        words_.push_back(FindWord(rest.substr(0, end)));
        rest = Trimmed(rest.substr(end));
    }
}

// Each word of the wider query lies within the word in the same place of this one (the plate
// folding is a function of the text folding, so the text form decides for both).
bool TFindQuery::Narrows(const TFindQuery& wider) const {
    if (wider.Empty()) {
        return true;
    }
    if (field_ != wider.field_ || how_ != wider.how_ || words_.size() < wider.words_.size()) {
        return false;
    }
    // Two queries without a year both find nothing, so they pass. False only rules out the
    // shortcut: "before 2005" is not reported as narrowing "before 2010".
    if (ComparesYears(how_)) {
        return year_ == wider.year_;
    }
    for (std::size_t i = 0; i < wider.words_.size(); ++i) {
        const std::string& mine = words_[i].text;
        const std::string& theirs = wider.words_[i].text;
        // "abc" narrows "b" under Contains but not under StartsWith, where "a" or "ab" would do.
        const bool within = how_ == TFindHow::Contains     ? mine.find(theirs) != std::string::npos
                            : how_ == TFindHow::StartsWith ? mine.starts_with(theirs)
                                                           : mine == theirs;
        if (!within) {
            return false;
        }
    }
    return true;
}

// Word order counts: "a b" and "b a" are different queries here.
bool TFindQuery::operator==(const TFindQuery& other) const {
    if (field_ != other.field_ || how_ != other.how_ || words_.size() != other.words_.size()) {
        return false;
    }
    for (std::size_t i = 0; i < words_.size(); ++i) {
        if (words_[i].text != other.words_[i].text) {
            return false;
        }
    }
    return true;
}
