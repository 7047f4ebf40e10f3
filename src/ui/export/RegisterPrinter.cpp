/*
 * Lays a register out on a paged device and paints it page by page. LayOut turns the fonts and the
 * page size into device units: row height, column edges and rows per page. PageCount and the
 * painting methods only read these, so LayOut comes first and must be repeated when the page
 * changes. Paint walks the page range, and PaintPage fetches the rows of its own page one at a
 * time through a single reused buffer.
 */
#include "ui/export/RegisterPrinter.h"

#include <QFontMetricsF>
#include <QMarginsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <numeric>

#include "os/Progress.h"
#include "ui/common/Cp1251.h"
#include "ui/common/ProgramFont.h"
#include "ui/export/ExportTexts.h"

namespace {

constexpr double kRowPoints = 8;
constexpr double kHeadingPoints = 9;
constexpr double kTitlePoints = 13;
constexpr double kCellPadding = 0.3;  // of a row's height, on either side of a value
constexpr double kLineSpacing = 1.35;
constexpr qreal kMarginMm = 10;

// Sizes are in points; they become device units only when measured against a device, so one font
// serves screen and printer alike.
QFont FontOf(double points, bool bold) {
    QFont font = ProgramFont();
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

}  // namespace

// The rows are kept by reference and must outlive the printer; the heading is its own.
TRegisterPrinter::TRegisterPrinter(const TExportRows& rows, TPrintHeading heading)
    : rows_(rows),
      heading_(std::move(heading)),
      titleFont_(FontOf(kTitlePoints, true)),
      headingFont_(FontOf(kHeadingPoints, false)),
      boldFont_(FontOf(kRowPoints, true)),
      rowFont_(FontOf(kRowPoints, false)) {}

void TRegisterPrinter::SetUpPage(QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                     QPageLayout::Millimeter));
}

void TRegisterPrinter::LayOut(QPagedPaintDevice& device) {
    width_ = device.width();
    height_ = device.height();
    const QFontMetricsF title(titleFont_, &device);
    const QFontMetricsF heading(headingFont_, &device);
    const QFontMetricsF row(rowFont_, &device);
    rowHeight_ = row.height() * kLineSpacing;
    // One title line, two lines in the heading font and half a row of space. PaintHeading computes
    // the same line heights again, so the two must change together.
    headingHeight_ =
        title.height() * kLineSpacing + 2 * heading.height() * kLineSpacing + rowHeight_ / 2;
    footHeight_ = rowHeight_ * 2;
    std::vector<double> shares(static_cast<std::size_t>(rows_.Columns()));
    for (std::size_t column = 0; column < shares.size(); ++column) {
        shares[column] = rows_.TypicalWidth(static_cast<int>(column));
    }
    const double total = std::accumulate(shares.begin(), shares.end(), 0.0);
    // One edge more than there are columns, so that column i spans edges i to i + 1. Shares of 1
    // and 3 on a width of 800 give the edges 0, 200 and 800.
    columnLefts_.assign(shares.size() + 1, 0.0);
    for (std::size_t column = 0; column < shares.size(); ++column) {
        columnLefts_[column + 1] = columnLefts_[column] + width_ * shares[column] / total;
    }
    // The title row takes one row's place on every page.
    const double room = height_ - headingHeight_ - footHeight_ - rowHeight_;
    // Only whole rows count: a height of 1000 with a heading of 100, a foot of 40 and rows of 20
    // leaves 840, hence 42 rows. The minimum of 1 keeps PageCount from dividing by zero on a tiny
    // page.
    rowsPerPage_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(room / rowHeight_));
}

int TRegisterPrinter::PageCount() const {
    const std::int64_t rows = rows_.Count();
    // Rounds up: 85 rows at 42 a page make (85 + 41) / 42 = 3 pages. An empty register still gets
    // one page, with its heading and titles.
    return static_cast<int>(std::max<std::int64_t>(1, (rows + rowsPerPage_ - 1) / rowsPerPage_));
}

void TRegisterPrinter::Paint(QPainter& painter, QPagedPaintDevice& device, TProgress& progress,
                             int first, int last) const {
    const int pages = PageCount();
    // Zero or less means an open end, and the rest is pulled into range: of 5 pages, 2 to 9 paints
    // 2 to 5, and 3 to 1 paints page 3 alone.
    first = first > 0 ? std::min(first, pages) : 1;
    last = last > 0 ? std::clamp(last, first, pages) : pages;
    for (int page = first; page <= last; ++page) {
        // An active painter already stands on a fresh page, so a new page before the first one
        // would leave a blank sheet.
        if (page > first) {
            device.newPage();
        }
        PaintPage(painter, page);
        // Counted within the range, not the document: pages 3 to 5 report 1, 2 and 3 of 3.
        progress.Report(static_cast<std::uint64_t>(page - first + 1),
                        static_cast<std::uint64_t>(last - first + 1));
    }
}

void TRegisterPrinter::PaintPage(QPainter& painter, int page) const {
    PaintHeading(painter);
    TRowBuffer cells;
    rows_.Titles(cells);
    double top = headingHeight_;
    PaintRow(painter, top, cells, boldFont_);
    top += rowHeight_;
    // A pen of width 0 is cosmetic: one device pixel wide whatever the resolution.
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(QPointF(0, top), QPointF(width_, top));

    // Pages count from 1 and rows from 0: at 42 rows a page, page 3 starts at row 84 and stops
    // before row 126 or at the register's end.
    const std::int64_t begin = (page - 1) * rowsPerPage_;
    const std::int64_t end = std::min(rows_.Count(), begin + rowsPerPage_);
    for (std::int64_t row = begin; row < end; ++row) {
        rows_.Row(row, cells);
        PaintRow(painter, top, cells, rowFont_);
        top += rowHeight_;
        painter.setPen(QPen(Qt::lightGray, 0));
        painter.drawLine(QPointF(0, top), QPointF(width_, top));
    }

    painter.setPen(Qt::black);
    painter.setFont(headingFont_);
    // The total is that of the whole register, even when only a range of pages is printed.
    painter.drawText(QRectF(0, height_ - footHeight_, width_, footHeight_),
                     Qt::AlignHCenter | Qt::AlignBottom,
                     ExportTexts::kPageFoot.arg(page).arg(PageCount()));
}

void TRegisterPrinter::PaintHeading(QPainter& painter) const {
    painter.setPen(Qt::black);
    painter.setFont(titleFont_);
    const double titleHeight = QFontMetricsF(titleFont_, painter.device()).height() * kLineSpacing;
    painter.drawText(QRectF(0, 0, width_, titleHeight), Qt::AlignLeft | Qt::AlignTop,
                     ExportTexts::kProgramHeading);
    painter.setFont(headingFont_);
    const double line = QFontMetricsF(headingFont_, painter.device()).height() * kLineSpacing;
    // The folder and the time of printing share this line, one at each end.
    const QRectF folderLine(0, titleHeight, width_, line);
    painter.drawText(folderLine, Qt::AlignLeft | Qt::AlignTop,
                     ExportTexts::kFolderPrefix + heading_.folder);
    painter.drawText(folderLine, Qt::AlignRight | Qt::AlignTop, heading_.when);
    painter.drawText(QRectF(0, titleHeight + line, width_, line), Qt::AlignLeft | Qt::AlignTop,
                     heading_.shown);
}

void TRegisterPrinter::PaintRow(QPainter& painter, double top, const TRowBuffer& cells,
                                const QFont& font) const {
    painter.setPen(Qt::black);
    painter.setFont(font);
    const double padding = rowHeight_ * kCellPadding;
    // Each cell needs a right edge in columnLefts_, so a row may not hold more cells than LayOut
    // saw columns.
    for (std::size_t column = 0; column < cells.cells.size(); ++column) {
        const QRectF cell(columnLefts_[column] + padding, top,
                          columnLefts_[column + 1] - columnLefts_[column] - 2 * padding,
                          rowHeight_);
        PaintCell(painter, cell, FromCp1251(cells.cells[column]), font);
    }
}

// A value wider than its cell is narrowed to fit: every character stays on the page.
void TRegisterPrinter::PaintCell(QPainter& painter, const QRectF& cell, const QString& text,
                                 const QFont& font) const {
    const double wide = QFontMetricsF(font, painter.device()).horizontalAdvance(text);
    if (wide <= cell.width()) {
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, text);
        return;
    }
    painter.save();
    // The origin moves to the cell's corner before scaling, so the text shrinks towards its left
    // edge and not towards the page's.
    painter.translate(cell.left(), cell.top());
    // Only the width shrinks: text 200 wide in a cell of 150 is drawn at 0.75, at full height. The
    // restore below keeps the scale off the next cell.
    painter.scale(cell.width() / wide, 1);
    painter.drawText(QRectF(0, 0, wide, cell.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}
