#pragma once

#include <QString>
#include <QStringList>

#include "registry/EntryChecks.h"

// What the checks of an entry found, in the words of the Add and Edit windows.
QString FindingText(const TEntryFindings& found, TFinding finding);

// One line for each finding of `found`.
QStringList FindingLines(const TEntryFindings& found);
