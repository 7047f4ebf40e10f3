#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <exception>
#include <vector>

#include "document/DocumentObserver.h"
#include "registry/Change.h"
#include "ui/tools/MainLink.h"

// Stands in for the main window: records what a tool window asked of it and what the main
// window does when the register document reports a change, in order, and holds a plain
// widget as the window the tool windows are centred over. One call can be made to fail, as
// the main window fails when it runs out of memory.
class FakeMainLink : public TMainLink, public TDocumentObserver {
public:
    FakeMainLink();

    void ShowRows(std::vector<std::int32_t> indices, const QString& description) override;
    void SetMainEnabled(bool enabled) override;
    QWidget* MainWindow() override { return &main_; }

    // A change refreshes the count where it has one (Add, Delete) and shows every entry; the
    // data turning unsaved enables Save.
    void EntriesChanged(const TEntriesChanged& what) override;
    void SavedChanged(bool saved) override;
    void ProtectionChanged(bool) override {}

    // "ShowAllEntries", "ShowRows", "ShowCount", "MarkChanged", "SetMainEnabled(true|false)".
    const QStringList& Calls() const { return calls_; }
    const std::vector<std::int32_t>& Rows() const { return rows_; }
    const QString& RowsDescription() const { return description_; }
    void Clear();

    // The next call of that name is recorded, then throws the error instead of acting.
    void FailNext(const QString& call, std::exception_ptr error);

    // The changes the register document made, in order.
    const std::vector<TChange>& Changes() const { return changes_; }

private:
    void Record(const QString& call);

    QWidget main_;
    QString failingCall_;
    std::exception_ptr failure_;
    QStringList calls_;
    std::vector<std::int32_t> rows_;
    QString description_;
    std::vector<TChange> changes_;
};
