#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <chrono>

#include "files/Progress.h"

class QWidget;

// Shows how far a long Open or Save has come, with the wait cursor while it runs. Work that
// ends quickly shows no box; once the work has run longer than the delay, a modal progress
// box appears and is updated from the work itself, on the one thread, so the window never
// looks frozen.
class TProgressBox : public TProgress {
public:
    TProgressBox(QWidget* parent, QString label,
                 std::chrono::milliseconds delay = std::chrono::milliseconds(500));
    ~TProgressBox() override;
    TProgressBox(const TProgressBox&) = delete;
    TProgressBox& operator=(const TProgressBox&) = delete;

    void Report(std::uint64_t done, std::uint64_t total) override;

    // The box, once it has appeared; for tests.
    QProgressDialog* Box() const { return box_; }

private:
    void Show();

    QWidget* parent_;
    QString label_;
    std::chrono::milliseconds delay_;
    QElapsedTimer started_;
    QElapsedTimer lastPaint_;
    QPointer<QProgressDialog> box_;
};
