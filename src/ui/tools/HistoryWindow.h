#pragma once

#include <QDialog>
#include <vector>

#include "server/SharedRegister.h"

class QTableView;
class TDialogs;
class THistoryModel;

// "История записи": the changes of the entry with the given record number, newest first, in a
// table a screen reader reads cell by cell with its column's title. "Печать…" prints it,
// "Экспорт…" writes it as a CSV file (whole or not at all); Escape or "Закрыть" closes it.
class THistoryWindow : public QDialog {
public:
    THistoryWindow(std::int32_t recordNumber, std::vector<TEntryChange> changes, TDialogs& dialogs,
                   QWidget* parent);

    const THistoryModel& Model() const { return *model_; }
    QTableView* Table() const { return table_; }

private:
    void PrintClick();
    void ExportClick();

    TDialogs& dialogs_;
    QString title_;
    THistoryModel* model_;
    QTableView* table_;
};
