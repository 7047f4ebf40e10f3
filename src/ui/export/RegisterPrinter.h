#pragma once

#include <QFont>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "export/ExportRows.h"

class QPagedPaintDevice;
class QPainter;
class TProgress;

// What the heading of every page says besides the program's name.
struct TPrintHeading {
    QString folder;  // the register's folder
    QString when;    // the date and time of printing
    QString shown;   // what the rows are
};

// Paints rows (what the table shows, or a summary) as pages: a heading, the title row, as many
// rows as fit and the page number at the foot of each page, the columns sharing the page's
// width by their typical widths. Pages are
// painted one after the other and nothing of a painted page is kept, so the memory a print
// takes does not grow with its length.
class TRegisterPrinter {
public:
    TRegisterPrinter(const TExportRows& rows, TPrintHeading heading);

    // Measures the device's page; needed before PageCount and Paint, again after the page
    // setup has changed.
    void LayOut(QPagedPaintDevice& device);
    int PageCount() const;

    // Paints pages first..last (1-based, inclusive; 0 for both: every page) on the painter,
    // which is active on `device`, reporting each page painted.
    void Paint(QPainter& painter, QPagedPaintDevice& device, TProgress& progress, int first = 0,
               int last = 0) const;

    // Sets a device up as the program prints: A4, landscape, margins of 10 mm.
    static void SetUpPage(QPagedPaintDevice& device);

private:
    void PaintPage(QPainter& painter, int page) const;
    void PaintHeading(QPainter& painter) const;
    void PaintRow(QPainter& painter, double top, const TRowBuffer& cells, const QFont& font) const;
    void PaintCell(QPainter& painter, const QRectF& cell, const QString& text,
                   const QFont& font) const;

    const TExportRows& rows_;
    TPrintHeading heading_;
    QFont titleFont_;
    QFont headingFont_;
    QFont boldFont_;
    QFont rowFont_;
    double width_ = 0;
    double height_ = 0;
    double headingHeight_ = 0;
    double rowHeight_ = 0;
    double footHeight_ = 0;
    std::vector<double> columnLefts_;
    std::int64_t rowsPerPage_ = 1;
};
