#pragma once

#include <QByteArray>
#include <vector>

// How the user left the main window: its place, size and state, and the table's column
// widths, kept in the user's settings of the program (QSettings of "orvel"; tests move them
// with QSettings::setPath). Nothing kept means the window as laid out.
struct TViewSettings {
    QByteArray geometry;  // QWidget::saveGeometry
    std::vector<int> columnWidths;

    static TViewSettings Load();
    void Store() const;
    // The next start shows the window as laid out.
    static void Forget();
};
