#pragma once

#include <QStringList>

// The register folders opened last, newest first, kept in the user's settings of the
// program (QSettings of "orvel"; tests move them with QSettings::setPath).
class TRecentFolders {
public:
    static constexpr qsizetype kMost = 5;

    static QStringList Folders();
    // Puts the folder first; the oldest beyond kMost goes.
    static void Add(const QString& folder);
    static void Remove(const QString& folder);

private:
    static void Store(const QStringList& folders);
};
