#pragma once

// When a window's progress box first showed after the watch began: none when it never did.
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <optional>

class TBoxWatch {
public:
    explicit TBoxWatch(const QWidget& window) {
        since_.start();
        poll_.callOnTimeout([this, &window] {
            const auto* box = window.findChild<QProgressDialog*>();
            if (!shownAfter_ && box != nullptr && box->isVisible()) {
                shownAfter_ = since_.elapsed();
            }
        });
        poll_.start(5);
    }
    std::optional<qint64> ShownAfterMs() const { return shownAfter_; }

private:
    QTimer poll_;
    QElapsedTimer since_;
    std::optional<qint64> shownAfter_;
};
