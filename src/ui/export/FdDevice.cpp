#include "ui/export/FdDevice.h"

#include <string_view>

TFdDevice::TFdDevice(const TFd& file) : writer_(file) {
    open(QIODevice::WriteOnly);
}

void TFdDevice::Finish() {
    if (!failure_) {
        writer_.Flush();
    }
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

qint64 TFdDevice::readData(char*, qint64) {
    return -1;
}

// Qt's writers do not stop at a failed write; the device refuses every later one and keeps
// the first error for Finish.
qint64 TFdDevice::writeData(const char* data, qint64 size) {
    if (failure_) {
        return -1;
    }
    try {
        writer_.Append(std::string_view(data, static_cast<std::size_t>(size)));
    } catch (...) {
        failure_ = std::current_exception();
        return -1;
    }
    return size;
}
