#pragma once

#include <QString>
#include <cstdint>
#include <vector>

class QWidget;

// What the tool windows may ask of the main window. Their changes go to the register
// document, which the main window follows.
class TMainLink {
public:
    virtual ~TMainLink() = default;

    // Cuts the table to its title row and lists the given entries (0-based registry indices);
    // the description says what they are, for a printed heading.
    virtual void ShowRows(std::vector<std::int32_t> indices, const QString& description) = 0;

    // The main window is disabled while a tool window is open.
    virtual void SetMainEnabled(bool enabled) = 0;

    // The window the tool windows are centred over.
    virtual QWidget* MainWindow() = 0;
};
