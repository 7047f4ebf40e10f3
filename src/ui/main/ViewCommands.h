#pragma once

class QMainWindow;
class TAnnouncer;
struct TMainWindowLayout;

// The commands of the menu "Вид" and the view the user leaves: the main window's place, size
// and state and the table's column widths, kept from one run to the next (TViewSettings).
class TViewCommands {
public:
    // Takes the column widths the user left; the window's place waits for Show.
    TViewCommands(QMainWindow& window, TMainWindowLayout& layout, TAnnouncer& announcer);

    // Shows the window where, as large and as maximised as the user left it; at the first
    // start, as laid out and centred on the screen.
    void Show();
    // Keeps the view for the next start; runs as the window closes.
    void Store() const;

    // "Шире столбец", "Уже столбец": the table's current column a step wider or narrower.
    void WidenCurrentColumn();
    void NarrowCurrentColumn();
    // "Исходный вид": the window and the columns as at the first start, and kept so.
    void ShowOriginalView();

private:
    void ShowCentred();
    void StepCurrentColumn(int step);

    QMainWindow& window_;
    TMainWindowLayout& layout_;
    TAnnouncer& announcer_;
};
