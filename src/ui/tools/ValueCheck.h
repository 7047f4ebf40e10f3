#pragma once

#include <QString>
#include <array>
#include <string>

#include "registry/FieldRules.h"

// The eight values typed into the Add or Edit window, checked before they reach the
// register.
struct TCheckedValues {
    std::array<std::string, kFieldCount> bytes;  // Windows-1251, exactly as typed
    QString refusal;                             // empty when every value can be stored
};

// Refuses a value that the data files could not give back unchanged: a character outside
// Windows-1251, a control character, or a blank inside one of the first seven values (the
// text data file separates values by blanks). Values are judged as the entry would store
// them, so blanks that the entry strips anyway do no harm. The first refused field is
// named in the message.
TCheckedValues CheckValues(const std::array<QString, kFieldCount>& typed);
