/*
 * Applies each field's storage rule: KeptPart picks the bytes to keep, then one of three
 * byte-for-byte mappings writes them to memory the caller has already sized. The exact and the
 * roomy entry points share one template, so a field gets the same kind of mapping through both.
 * StoredValueFault expects the result of that step and does not normalise.
 */
#include "registry/FieldRules.h"

#include <algorithm>

#include "registry/CaseMap.h"
#include "registry/ShortCopy.h"

using fieldrules::IsCapitalized;
using fieldrules::Stripped;

// A capitalised value is stripped at its start, so a prefix of it needs no strip there; a
// second pass of the case mapping changes nothing, so its letters are right too.
static_assert(casemap::MapsOnce(), "a second upper- or lower-casing must change nothing");

std::string CapitalizeWords(std::string_view input) {
    std::string result;
    CapitalizeWordsInto(input, result);
    return result;
}

void CapitalizeWordsInto(std::string_view input, std::string& out) {
    const std::string_view kept = Stripped(input);
    // Sized before the write, since CapitalizeInto fills a bare pointer; `input` must therefore
    // not view the memory of `out`.
    out.resize(kept.size());
    CapitalizeInto(kept, out.data());
}

namespace {

template <auto Capitalize, auto Upper, auto Copy>
void NormalizeWith(TField field, std::string_view kept, char* out) {
    if (IsCapitalized(field)) {
        Capitalize(kept, out);
    } else if (field == TField::Model || field == TField::Number) {
        Upper(kept, out);
    } else {
        // Region and Tex are stored as written, blanks at the ends included.
        Copy(out, kept.data(), kept.size());
    }
}

}  // namespace

void NormalizeInto(TField field, std::string_view kept, char* out) {
    NormalizeWith<CapitalizeInto, UpperCaseInto, CopyShort>(field, kept, out);
}

void NormalizeRoomyInto(TField field, std::string_view kept, char* out) {
    NormalizeWith<CapitalizeRoomy, UpperCaseRoomy, CopyRoomy>(field, kept, out);
}

std::string NormalizeValue(TField field, std::string_view value) {
    const std::string_view kept = KeptPart(field, value);
    std::string result(kept.size(), '\0');
    NormalizeInto(field, kept, result.data());
    return result;
}

TValueFault StoredValueFault(TField field, std::string_view stored) {
    const auto control = [](char c) {
        // Without the cast a signed char would make every byte from 0x80 up negative, and so below
        // 0x20.
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 || b == 0x7F || b == 0x98;
    };
    if (std::any_of(stored.begin(), stored.end(), control)) {
        return TValueFault::ControlCharacter;
    }
    // A value with both faults has already been reported as ControlCharacter.
    if (field != TField::Adress && stored.find(' ') != std::string_view::npos) {
        return TValueFault::InnerBlank;
    }
    return TValueFault::None;
}
