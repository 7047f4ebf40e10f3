#pragma once

#include <cstdint>
#include <vector>

class QWidget;
struct TChange;

// What the tool windows may do to the main window.
class TMainLink {
public:
    virtual ~TMainLink() = default;

    // Refreshes the table from the registry: title row plus every entry.
    virtual void ShowAllEntries() = 0;

    // Cuts the table to its title row and lists the given entries (0-based registry indices).
    virtual void ShowRows(std::vector<std::int32_t> indices) = 0;

    // Panel 1: "Записей: " followed by the registry's count.
    virtual void ShowCount() = 0;

    // Writes the change to the journal before the caller makes it. False when that failed:
    // the error has been shown, and the change must not be made.
    virtual bool RecordChange(const TChange& change) = 0;

    // Marks the data unsaved and enables the Save command.
    virtual void MarkChanged() = 0;

    // The main window is disabled while a tool window is open.
    virtual void SetMainEnabled(bool enabled) = 0;

    // The window the tool windows are centred over.
    virtual QWidget* MainWindow() = 0;
};
