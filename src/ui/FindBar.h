#pragma once

#include <QFrame>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/FindRunner.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;
class TCurtableModel;
class Torvel;

// The find bar (layout name FindBar) under the main table: a text field, where to look (all
// fields or one), how (contains, starts with, equals) and the number of entries found. It
// filters the table while the user types; the finds run on a thread of their own. Closed, it
// takes no room: the table has its full height back (TDocumentArea places both).
class TFindBar : public QFrame {
    Q_OBJECT

public:
    // Lives beside the table, in the table's parent; the table shows the register that
    // `registry` points to.
    TFindBar(QTableView& table, TCurtableModel& model, const std::unique_ptr<Torvel>& registry,
             TFindRunner::TFailure fail);

    // Shows the bar under the table, puts the focus into the field and filters by what it
    // holds.
    void Open();
    // Gives the table its room back and shows every entry again; nothing when closed.
    void Close();
    bool IsOpen() const { return open_; }

    // Stops a find still running: the table keeps the result it shows, and the register may
    // change. The next key finds afresh.
    void Hold();
    // After a change of one of the entries shown: the table shows these entries as the bar's
    // result, and the count follows.
    void ShowKept(std::vector<std::int32_t> entries);
    // The entries changed under the bar's result: finds again in what the register holds now.
    void FindAgain();

    // What the table shows, in one line, for whoever prints or exports it.
    QString Description() const;

private:
    void Filter();
    void ShowFound(std::vector<std::int32_t> found);
    void ShowCount(std::int32_t count);

    QTableView& table_;
    TCurtableModel& model_;
    const std::unique_ptr<Torvel>& registry_;
    bool open_ = false;
    QLineEdit* text_ = nullptr;           // FindText
    QComboBox* where_ = nullptr;          // FindField
    QComboBox* how_ = nullptr;            // FindHow
    QLabel* count_ = nullptr;             // FindCount
    QToolButton* closeButton_ = nullptr;  // FindClose
    TFindRunner* runner_ = nullptr;
};
