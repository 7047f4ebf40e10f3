/*
 * Restores, saves and resets the look of the window, meaning its geometry and its table's column
 * widths. The constructor applies the stored widths and Show the stored geometry, while Store
 * writes both together. The column commands and the reset act on the live controls and then
 * announce the outcome.
 */
#include "ui/main/ViewCommands.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTableView>

#include "ui/main/MainWindowLayout.h"
#include "ui/main/ViewSettings.h"
#include "ui/speech/Announcer.h"
#include "ui/speech/Confirmations.h"
#include "ui/table/CurtableModel.h"
#include "ui/table/TableColumns.h"

namespace {

// About a letter of the table's font.
constexpr int kColumnStep = 8;

}  // namespace

TViewCommands::TViewCommands(QMainWindow& window, TMainWindowLayout& layout, TAnnouncer& announcer)
    : window_(window), layout_(layout), announcer_(announcer) {
    layout_.columns->Restore(TViewSettings::Load().columnWidths);
}

void TViewCommands::Show() {
    const TViewSettings view = TViewSettings::Load();
    // Geometry that Qt cannot restore is treated like none at all.
    if (view.geometry.isEmpty() || !window_.restoreGeometry(view.geometry)) {
        ShowCentred();
        return;
    }
    window_.show();
}

void TViewCommands::Store() const {
    TViewSettings{.geometry = window_.saveGeometry(), .columnWidths = layout_.columns->Widths()}
        .Store();
}

void TViewCommands::ShowCentred() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window_.show();
    // Moves the frame's corner by the distance between the centres: screen centre 960, frame
    // centre 500 and left edge 100 give 560.
    window_.move(screen.center() - window_.frameGeometry().center() +
                 window_.frameGeometry().topLeft());
}

void TViewCommands::WidenCurrentColumn() {
    StepCurrentColumn(kColumnStep);
}

void TViewCommands::NarrowCurrentColumn() {
    StepCurrentColumn(-kColumnStep);
}

void TViewCommands::StepCurrentColumn(int step) {
    const int column = layout_.table->currentIndex().column();
    // An invalid current index has column -1.
    if (column < 0) {
        announcer_.Announce(Confirmations::NoCurrentColumn());
        return;
    }
    layout_.columns->Widen(column, step);
    // The width is read back after the step, so the announcement gives the column's actual width.
    announcer_.Announce(Confirmations::ColumnWidth(TCurtableModel::Title(column),
                                                   layout_.table->columnWidth(column)));
}

void TViewCommands::ShowOriginalView() {
    TViewSettings::Forget();
    window_.showNormal();
    window_.resize(layout_.LaidOutSize());
    layout_.columns->Reset();
    ShowCentred();
    announcer_.Announce(Confirmations::OriginalView());
}
