/*
 * Presents a fixed list of register changes as a read-only table and writes the same table out as
 * CSV or HTML. Text and Title are the single source of the cell and column texts: the view reaches
 * them through data and headerData, and Csv and Html call them directly, so screen, file and print
 * agree. The helpers above the class code put a change's kind, sort key and values into words. The
 * list is taken over in the constructor and not altered later, so rows keep the order the caller
 * gave.
 */
#include "ui/tools/HistoryModel.h"

#include <QStringList>

#include "registry/Change.h"
#include "server/ServerTables.h"
#include "ui/common/Cp1251.h"

namespace {

// A key the log holds that this program does not know is said as the last one.
QString SortKeyText(std::int32_t key) {
    const TSortKeyInfo* info = FindSortKey(static_cast<TSortKey>(key));
    return QString::fromUtf8((info ? *info : SortKeys().back()).sortedBy);
}

QString WhatText(const TEntryChange& change) {
    // The kind is held as a plain number, so the enum values are cast to match it; a number
    // without a case here is shown as it is.
    switch (change.kind) {
        case static_cast<int>(TChangeKind::Add):
            return QStringLiteral("Добавлена");
        case static_cast<int>(TChangeKind::Insert):
            return QStringLiteral("Возвращена");
        case static_cast<int>(TChangeKind::Put):
            return QStringLiteral("Изменена");
        case static_cast<int>(TChangeKind::Delete):
            return QStringLiteral("Удалена");
        case static_cast<int>(TChangeKind::Sort):
            return QStringLiteral("Регистр отсортирован по ") + SortKeyText(change.sortKey);
        case static_cast<int>(TChangeKind::Reorder):
            return QStringLiteral("Порядок записей возвращён");
        case kUploadKind:
            return QStringLiteral("Регистр загружен из папки");
        default:
            return QString::number(change.kind);
    }
}

// The eight values as a line of the data file has them, separated by blanks.
QByteArray CsvCell(const QString& text) {
    QByteArray cell = text.toUtf8();
    if (cell.contains(';') || cell.contains('"') || cell.contains('\r') || cell.contains('\n')) {
        // Inner quotes are doubled before the outer pair is added, or the outer pair would be
        // doubled too: a;"b" becomes "a;""b""".
        cell.replace("\"", "\"\"");
        cell = '"' + cell + '"';
    }
    return cell;
}

QString ValuesText(const std::optional<TChange::TValues>& values) {
    // A change that lacks this side, before or after, gives an empty cell.
    if (!values) {
        return {};
    }
    QStringList texts;
    for (const std::string& value : *values) {
        texts.append(FromCp1251(value));
    }
    return texts.join(QLatin1Char(' '));
}

}  // namespace

THistoryModel::THistoryModel(std::vector<TEntryChange> changes, QObject* parent)
    : QAbstractTableModel(parent), changes_(std::move(changes)) {}

int THistoryModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell is asked for its children; a table has none, so the answer is 0.
    return parent.isValid() ? 0 : static_cast<int>(changes_.size());
}

int THistoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString THistoryModel::Title(int column) {
    switch (column) {
        case When:
            return QStringLiteral("Когда");
        case Who:
            return QStringLiteral("Кто");
        case What:
            return QStringLiteral("Изменение");
        case Before:
            return QStringLiteral("Было");
        default:
            return QStringLiteral("Стало");
    }
}

QString THistoryModel::Text(int row, int column) const {
    // The row is not checked here: callers must keep it between 0 and rowCount() - 1.
    const TEntryChange& change = changes_[static_cast<std::size_t>(row)];
    switch (column) {
        case When:
            return QString::fromStdString(change.madeAt);
        case Who:
            return QString::fromStdString(change.madeBy);
        case What:
            return WhatText(change);
        case Before:
            return ValuesText(change.before);
        default:
            return ValuesText(change.after);
    }
}

QVariant THistoryModel::data(const QModelIndex& index, int role) const {
    // The tooltip repeats the cell's text, so a value cut off by a narrow column can still be read
    // whole.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
        return {};
    }
    return Text(index.row(), index.column());
}

QVariant THistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    // Rows are numbered from 1 in the vertical header: section 0 shows 1.
    return orientation == Qt::Horizontal ? QVariant(Title(section)) : QVariant(section + 1);
}

QByteArray THistoryModel::Csv() const {
    QByteArray csv("\xEF\xBB\xBF");
    // Writes one line from a function that gives the text of a column; the titles and the rows
    // both go through it, so they have the same cells, separators and line ends.
    const auto line = [&csv](const auto& cellOf) {
        for (int column = 0; column < ColumnCount; ++column) {
            if (column > 0) {
                csv += ';';
            }
            csv += CsvCell(cellOf(column));
        }
        csv += "\r\n";
    };
    line([](int column) { return Title(column); });
    for (int row = 0; row < rowCount(); ++row) {
        line([this, row](int column) { return Text(row, column); });
    }
    return csv;
}

// Titles, cells and the heading are escaped, so a value with < or & prints as text and not as
// markup. Each text goes in by a single arg call on its own piece, so a %1 inside a value is not
// replaced by a later one.
QString THistoryModel::Html(const QString& heading) const {
    QString html = QStringLiteral(
                       "<h3>%1</h3><table border=\"1\" cellspacing=\"0\" "
                       "cellpadding=\"3\"><tr>")
                       .arg(heading.toHtmlEscaped());
    for (int column = 0; column < ColumnCount; ++column) {
        html += QStringLiteral("<th>%1</th>").arg(Title(column).toHtmlEscaped());
    }
    html += QStringLiteral("</tr>");
    for (int row = 0; row < rowCount(); ++row) {
        html += QStringLiteral("<tr>");
        for (int column = 0; column < ColumnCount; ++column) {
            html += QStringLiteral("<td>%1</td>").arg(Text(row, column).toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}
