#pragma once

#include <QString>

// The program's title as its message boxes show it: the program file's name without its
// folder and without everything from its first full stop on, every character after the
// first in lower case.
QString ApplicationTitle(const QString& programPath);

// The title of the running program.
QString ApplicationTitle();

// The main window's caption: "База данных ОРВЕЛ", followed by " — " and the name of the
// register's folder where that is not the folder the program started in.
QString WindowCaption(const QString& otherFolderName = {});
