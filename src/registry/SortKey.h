#pragma once

#include <cstdint>
#include <span>

#include "registry/FieldRules.h"

// What a Sort orders the register by. The numbers are stored in the journal and in the
// server's log and never change; a journal may hold any other number, which sorts nothing.
enum class TSortKey : std::int32_t {
    Model = 1,
    Number = 2,
    InspectionYear = 3,
    Surname = 4,
};

// Everything that belongs to one sort key, for the register and the windows. The server's
// function orvel_sort knows its own column of each key.
struct TSortKeyInfo {
    TSortKey key;
    TField field;
    const char* caption;   // the Sort window's option: "Марке"
    const char* sortedBy;  // after "Отсортировано по ": "марке"
    const char* undoneBy;  // after "сортировку по ", in the menu's Undo and Redo: "марке"
};

// The keys in the order the Sort window offers them.
std::span<const TSortKeyInfo> SortKeys();

// None for a number that is no key.
const TSortKeyInfo* FindSortKey(TSortKey key);
