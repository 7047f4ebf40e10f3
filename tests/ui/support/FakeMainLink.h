#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "files/Change.h"
#include "ui/MainLink.h"

// Stands in for the main window: records what a tool window asked of it, in order, and
// holds a plain widget as the window the tool windows are centred over.
class FakeMainLink : public TMainLink {
public:
    FakeMainLink();

    void showall() override;
    void ShowRows(std::vector<std::int32_t> indices) override;
    void ShowCount() override;
    bool RecordChange(const TChange& change) override;
    void MarkChanged() override;
    void SetMainEnabled(bool enabled) override;
    QWidget* MainWindow() override { return &main_; }

    // "showall", "ShowRows", "ShowCount", "MarkChanged", "SetMainEnabled(true|false)".
    const QStringList& Calls() const { return calls_; }
    const std::vector<std::int32_t>& Rows() const { return rows_; }
    void Clear();

    // The changes given to the journal, in order; refused ones are not kept.
    const std::vector<TChange>& Changes() const { return changes_; }
    // Makes the journal refuse every change, as a full disk would; until Clear.
    void RefuseChanges(bool refuse) { refuseChanges_ = refuse; }

private:
    QWidget main_;
    QStringList calls_;
    std::vector<std::int32_t> rows_;
    std::vector<TChange> changes_;
    bool refuseChanges_ = false;
};
