#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The bytes of a fixture of the including test's folder; an obviously wrong text when it is
// missing, so that a comparison fails with something to read.
inline QByteArray Fixture(const char* name) {
    QFile file(QStringLiteral(ORVEL_FIXTURES "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing fixture");
}

// The bytes of a file of the working folder, as the program left them.
inline QByteArray FileBytes(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing file");
}
