/*
 * Keeps a short list of folders under one settings key; a change reads the list, alters it and
 * writes it back whole.
 */
#include "ui/main/RecentFolders.h"

#include <QSettings>

namespace {

const QString kKey = QStringLiteral("recentFolders");

QSettings Settings() {
    return QSettings(QStringLiteral("orvel"), QStringLiteral("orvel"));
}

}  // namespace

QStringList TRecentFolders::Folders() {
    return Settings().value(kKey).toStringList().mid(0, kMost);
}

void TRecentFolders::Add(const QString& folder) {
    QStringList folders = Folders();
    // Removing first prevents duplicates: adding B to A, B gives B, A.
    folders.removeAll(folder);
    folders.prepend(folder);
    Store(folders.mid(0, kMost));
}

void TRecentFolders::Remove(const QString& folder) {
    QStringList folders = Folders();
    folders.removeAll(folder);
    Store(folders);
}

void TRecentFolders::Store(const QStringList& folders) {
    QSettings settings = Settings();
    settings.setValue(kKey, folders);
}
