#pragma once

#include <QFrame>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/table/FindRunner.h"

class QComboBox;
class QLabel;
class QTimer;
class TAnnouncer;
class QLineEdit;
class QTableView;
class QToolButton;
class TCurtableModel;
class TRegisterDocument;
class Torvel;

// The find bar (layout name FindBar) under the main table: a text field, where to look (all
// fields or one), how (contains, starts with, equals; for the year of inspection also before
// and not after a year) and the number of entries found. It
// filters the table while the user types; the finds run on a thread of their own. Closed, it
// takes no room: the table has its full height back (TDocumentArea places both). A moment
// after the typing stops, the screen reader hears how many entries were found, and on closing
// by Escape or the close button, that every entry is shown again.
class TFindBar : public QFrame {
    Q_OBJECT

public:
    // Lives beside the table, in the table's parent; the table shows the document's register,
    // which a find keeps from changing while it reads it. Speaks through `announcer`.
    TFindBar(QTableView& table, TCurtableModel& model, const TRegisterDocument& document,
             TFindRunner::TFailure fail, TAnnouncer& announcer);

    // Shows the bar under the table, puts the focus into the field and filters by what it
    // holds.
    void Open();
    // Gives the table its room back and shows every entry again; nothing when closed. Silent:
    // whoever closes it says what the table shows then.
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
    // What the screen reader hears of a filter's result: nothing, the entries found, or also
    // that every entry is shown when the query is empty.
    enum class TSpoken { Nothing, Found, Everything };

    // The ways of finding that the chosen field takes: "Раньше" and "Не позже" only for the
    // year of inspection.
    void OfferWays();
    void CloseByUser();
    void Filter(TSpoken spoken);
    void ShowFound(std::vector<std::int32_t> found);
    void SpeakAfterPause(const QString& text);
    void ShowCount(std::int32_t count);

    QTableView& table_;
    TCurtableModel& model_;
    const TRegisterDocument& document_;
    const std::unique_ptr<Torvel>& registry_;
    bool open_ = false;
    QLineEdit* text_ = nullptr;           // FindText
    QComboBox* where_ = nullptr;          // FindField
    QComboBox* how_ = nullptr;            // FindHow
    QLabel* count_ = nullptr;             // FindCount
    QToolButton* closeButton_ = nullptr;  // FindClose
    TFindRunner* runner_ = nullptr;
    TAnnouncer& announcer_;
    TSpoken spokenResult_ = TSpoken::Nothing;  // of the find running
    QTimer* typingPause_ = nullptr;
    QString toSpeak_;  // once the typing has paused
};
