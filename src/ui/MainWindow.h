#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "files/BackgroundRelease.h"
#include "ui/MainLink.h"
#include "ui/MainWindowLayout.h"

class QCloseEvent;
struct TAppState;
class TClock;
class TCurtableModel;
class TDialogs;
class TJournalKeeper;
class TToolWindow;
class Torvel;

// The main window (layout name Form1): the nine commands behind its menu and toolbar, the
// table of entries and the status bar with the clock; the controls themselves are
// TMainWindowLayout. It owns nothing of the register but the view of it; the state is the
// application's.
class TMainWindow : public QMainWindow, public TMainLink {
    Q_OBJECT

public:
    TMainWindow(TAppState& state, TDialogs& dialogs, QWidget* parent = nullptr);
    ~TMainWindow() override;

    // The Add, Edit, Search and Sort windows that the commands of the same names open.
    void SetToolWindows(TToolWindow* add, TToolWindow* edit, TToolWindow* search,
                        TToolWindow* sort);

    // Shows the window centred on the screen.
    void ShowCentred();

    // TMainLink
    void ShowAllEntries() override;
    void ShowRows(std::vector<std::int32_t> indices) override;
    void ShowCount() override;
    bool RecordChange(const TChange& change) override;
    void MarkChanged() override;
    void SetMainEnabled(bool enabled) override;
    QWidget* MainWindow() override { return this; }

    // What the status panels show, for the commands and their tests.
    QString PanelText(int panel) const;

    TCurtableModel& TableModel() { return *layout_.model; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ConnectCommands();

    void FormCreate();
    void ShowTime(const QString& time);
    void ActionOpenExecute();
    void ActionSaveExecute();
    void ExitClick();
    void ActionAddExecute();
    void ActionEditExecute();
    void ActionDeleteExecute();
    void ActionShowExecute();
    void ActionShowAllExecute();
    void ActionSearchExecute();
    void ActionSortExecute();
    bool MayLeave();

    void RunGuarded(const std::function<void()>& handler);
    void OpenToolWindow(TToolWindow* window);
    void KeepFocus();
    void ReturnFocus();
    bool LoadRegister();
    void RemoveSaveLeftovers();
    void Record(const TChange& change);
    void ShowJournalState();
    void ReleaseLockUnlessLoaded();
    std::int32_t EntryCount() const;
    QString NotFoundText() const;

    TAppState& state_;
    TDialogs& dialogs_;
    TMainWindowLayout layout_;
    TClock* clock_ = nullptr;
    TToolWindow* addWindow_ = nullptr;
    TToolWindow* editWindow_ = nullptr;
    TToolWindow* searchWindow_ = nullptr;
    TToolWindow* sortWindow_ = nullptr;
    std::unique_ptr<TJournalKeeper> journal_;
    TBackgroundRelease<Torvel> released_;  // the register an Open has replaced
    // Where the focus was when a tool window opened: the control, and the table's current
    // cell as column and row.
    QPointer<QWidget> focusBeforeTool_;
    QPoint cellBeforeTool_;
};
