#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <vector>

#include "registry/Change.h"
#include "ui/MainLink.h"

// Stands in for the main window: records what a tool window asked of it, in order, and
// holds a plain widget as the window the tool windows are centred over. One call can be
// made to fail, as the main window fails when it runs out of memory.
class FakeMainLink : public TMainLink {
public:
    FakeMainLink();

    void ShowAllEntries() override;
    void ShowRows(std::vector<std::int32_t> indices) override;
    void ShowCount() override;
    bool RecordChange(const TChange& change) override;
    void MarkChanged() override;
    void SetMainEnabled(bool enabled) override;
    QWidget* MainWindow() override { return &main_; }

    // "ShowAllEntries", "ShowRows", "ShowCount", "MarkChanged", "SetMainEnabled(true|false)".
    const QStringList& Calls() const { return calls_; }
    const std::vector<std::int32_t>& Rows() const { return rows_; }
    void Clear();

    // The next call of that name is recorded, then throws the error instead of acting.
    void FailNext(const QString& call, std::exception_ptr error);

    // The changes given to the journal, in order; refused ones are not kept.
    const std::vector<TChange>& Changes() const { return changes_; }
    // Makes the journal refuse every change, as a full disk would; until Clear.
    void RefuseChanges(bool refuse) { refuseChanges_ = refuse; }

private:
    void Record(const QString& call);

    QWidget main_;
    QString failingCall_;
    std::exception_ptr failure_;
    QStringList calls_;
    std::vector<std::int32_t> rows_;
    std::vector<TChange> changes_;
    bool refuseChanges_ = false;
};
