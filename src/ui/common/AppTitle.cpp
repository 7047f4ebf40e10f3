#include "ui/common/AppTitle.h"

#include <QCoreApplication>
#include <QFileInfo>

QString ApplicationTitle(const QString& programPath) {
    QString name = QFileInfo(programPath).fileName();
    if (const qsizetype stop = name.indexOf(u'.'); stop >= 0) {
        name.truncate(stop);
    }
    if (name.isEmpty()) {
        return name;
    }
    return name.front() + name.mid(1).toLower();
}

QString ApplicationTitle() {
    return ApplicationTitle(QCoreApplication::applicationFilePath());
}

QString WindowCaption(const QString& otherFolderName) {
    const QString caption = QStringLiteral("База данных ОРВЕЛ");
    return otherFolderName.isEmpty() ? caption : caption + QStringLiteral(" — ") + otherFolderName;
}
