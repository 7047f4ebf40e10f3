#pragma once

#include <QString>

#include "registry/FieldRules.h"

// The captions of the eight values, in field order: the column titles of the main table
// and the labels of the tool windows, and the name of a field in a refusal.
QString FieldCaption(TField field);
