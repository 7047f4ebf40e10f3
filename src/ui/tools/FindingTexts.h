#pragma once

#include <QString>
#include <QStringList>

#include "registry/EntryChecks.h"

// What the checks of an entry found, in the words of the Add and Edit windows and the
// summary.
QString FindingText(const TEntryFindings& found, TFinding finding);

// The short name of a kind of finding, as a row of the summary's checks.
QString FindingKindName(TFinding finding);

// One line for each finding of `found`.
QStringList FindingLines(const TEntryFindings& found);
