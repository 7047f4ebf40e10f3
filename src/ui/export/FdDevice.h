#pragma once

#include <QIODevice>
#include <exception>

#include "os/FileIo.h"

// A write-only device over a file the core has opened, so that Qt's writers put their bytes
// where the core's file safety wants them. Writes are collected into large blocks; the first
// failed write is kept with the system's reason and thrown by Finish.
class TFdDevice : public QIODevice {
public:
    explicit TFdDevice(const TFd& file);

    // Writes what is still collected and throws the first error of the writes.
    void Finish();

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    TFileWriter writer_;
    std::exception_ptr failure_;
};
