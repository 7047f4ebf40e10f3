#pragma once

#include <QString>

// The program's title as its message boxes show it: the program file's name without its
// folder and without everything from its first full stop on, every character after the
// first in lower case.
QString ApplicationTitle(const QString& programPath);

// The title of the running program.
QString ApplicationTitle();
