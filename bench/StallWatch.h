#pragma once

// The longest time the window's thread went without turning to its events: how long the
// window stood frozen at the worst while the watch lived.
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

class TStallWatch {
public:
    TStallWatch() {
        tick_.callOnTimeout([this] { longest_ = std::max(longest_, sinceLast_.restart()); });
        sinceLast_.start();
        tick_.start(5);
    }
    qint64 LongestMs() const { return std::max(longest_, sinceLast_.elapsed()); }

private:
    QTimer tick_;
    QElapsedTimer sinceLast_;
    qint64 longest_ = 0;
};
