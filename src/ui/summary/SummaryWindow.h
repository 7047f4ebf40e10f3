#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "registry/ValueCounts.h"

class QCheckBox;
class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QTableView;
class TAnnouncer;
class TChoiceBox;
class TDialogs;
class TExportCommands;
class TRegisterDocument;
class TProgressBox;
class TShownRows;
class TSummaryModel;
class TSummaryRows;
class Torvel;

// "Сводка" (layout name SummaryBox): for a chosen column, every value with its count and its
// share, the largest first, in a table and, for the largest ones, as a bar chart beside it
// (for "Проверка", the entries with findings of the checks, kind by kind);
// of the whole register or of what the main table shows, the values told apart as stored or
// as the find bar folds them. Choosing a value shows its entries in the main table. The table
// is printed, saved as PDF and exported as the main table is. The register is only read.
class TSummaryWindow : public QDialog {
    Q_OBJECT

public:
    // Hands the entries of the chosen value (register positions) and a line that says which.
    using TShowEntries = std::function<void(std::vector<std::int32_t>, const QString&)>;

    // `shown` is what the main table shows; both it and the document must outlive the window.
    TSummaryWindow(QWidget& parent, const TRegisterDocument& document, const TShownRows& shown,
                   TDialogs& dialogs, TShowEntries showEntries);
    ~TSummaryWindow() override;

    // The chart shows at most so many values; the table has them all.
    static constexpr int kChartValues = 12;

private:
    void Recount();
    bool CountColumn(TProgressBox& progress);
    bool CountChecks(TProgressBox& progress);
    bool ChecksChosen() const;
    void ShowChart();
    // The totals shown and, through the window's own notification, spoken.
    void ShowTotal();
    void ShowShowButton();
    void ShowChosenEntries();
    void Print();
    void ExportPdf();
    void Export();
    TExportCommands Commands();
    // What the printed pages say the summary is of.
    QString Description() const;
    TField ChosenField() const;
    TValueFold ChosenFold() const;
    bool WholeRegister() const;

    const TRegisterDocument& document_;
    const Torvel& registry_;
    const TShownRows& shown_;
    TDialogs& dialogs_;
    TShowEntries showEntries_;
    TChoiceBox* field_ = nullptr;  // SummaryField
    TChoiceBox* scope_ = nullptr;  // SummaryScope
    QCheckBox* fold_ = nullptr;    // SummaryFold
    QTableView* table_ = nullptr;  // SummaryTable
    TSummaryModel* model_ = nullptr;
    QChartView* chartView_ = nullptr;    // SummaryChart
    QLabel* total_ = nullptr;            // SummaryTotal
    QPushButton* showButton_ = nullptr;  // SummaryShow
    TAnnouncer* announcer_ = nullptr;
    std::unique_ptr<TSummaryRows> rows_;
};
