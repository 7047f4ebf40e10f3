#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "document/DocumentObserver.h"
#include "export/ShownRows.h"
#include "server/ConnectionString.h"
#include "ui/dialogs/ServerWaitBox.h"
#include "ui/main/MainWindowLayout.h"
#include "ui/tools/MainLink.h"

class QCloseEvent;
class QSocketNotifier;
class QTimer;
class TAnnouncer;
class TClock;
class TCurtableModel;
class TDialogs;
class TFindBar;
class TRegisterDocument;
class TToolWindow;
class TViewCommands;
class Torvel;
struct TChange;
struct TCommandState;
struct TTableChange;

// The main window (layout name Form1): the nine commands behind its menu and toolbar, the
// table of entries and the status bar with the clock; the controls themselves are
// TMainWindowLayout. It owns nothing of the register but the view of it: it follows the register
// document and hands every change to it.
class TMainWindow : public QMainWindow, public TMainLink, public TDocumentObserver {
    Q_OBJECT

public:
    TMainWindow(TRegisterDocument& document, TDialogs& dialogs, QWidget* parent = nullptr);
    ~TMainWindow() override;

    // The Add, Edit, Search and Sort windows that the commands of the same names open.
    void SetToolWindows(TToolWindow* add, TToolWindow* edit, TToolWindow* search,
                        TToolWindow* sort);

    // Shows the window centred on the screen, as laid out; where and as large as the user
    // left it, once they have moved or enlarged it.
    void ShowCentred();

    // The shared register that the connection string names becomes the window's, as a folder
    // chosen does: the user may then Open it. Asks for a password where the server wants one.
    void ConnectToServer(const std::string& connection);

    // Refreshes the table from the register: title row plus every entry.
    void ShowAllEntries();

    // What the table shows from now on; print and export put out the same.
    void SetShownRows(TShownRows shown);

    // TMainLink
    void ShowRows(std::vector<std::int32_t> indices, const QString& description) override;
    void SetMainEnabled(bool enabled) override;
    QWidget* MainWindow() override { return this; }

    // TDocumentObserver
    void EntriesChanged(const TEntriesChanged& what) override;
    void SavedChanged(bool saved) override;
    void ProtectionChanged(bool protectedAgainstCrash) override;

    // What the status panels show, for the commands and their tests.
    QString PanelText(int panel) const;

    TCurtableModel& TableModel() { return *layout_.model; }

    // What the table shows as the result of the find bar, in one line, while the bar is
    // open; empty otherwise. The entries are TableModel().ShownEntries().
    QString FindDescription() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // A command of the menus and the toolbar: its action, its handler, when it is enabled and
    // whether it works on what the find bar shows (the bar stays open) or fills the table.
    struct TCommand {
        QAction* TMainWindowLayout::*action;
        void (TMainWindow::*handler)();
        bool (*enabledWhen)(const TCommandState& state);
        bool keepsFindBar;
    };
    static std::span<const TCommand> Commands();

    void ConnectCommands();
    // Every command enabled or not as the state says; called on every change of it.
    void UpdateCommands(const TCommandState& state);
    void UpdateCommands();
    void OpenFirstMenu();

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
    void ActionPrintExecute();
    void ActionExportPdfExecute();
    void ActionExportExecute();
    const TShownRows& ShownNow();
    void ActionFindExecute();
    void ActionSummaryExecute();
    void ActionPlateRepeatsExecute();
    void ActionUndoExecute();
    void ActionRedoExecute();
    void ActionHistoryExecute();
    void ShowCurrentEntry(std::int32_t entry, int column);
    void ShowChangedEntries(const TTableChange& change);
    void ShowServerEntries();
    bool MayLeave();
    void ActionOpenFolderExecute();
    void ListRecentFolders();
    void OpenRecentFolder(const QString& folder);
    void ActionRestoreBackupExecute();
    void ActionAddFromFileExecute();
    void SwitchToFolder(const QString& folder);
    void ShowNothingLoaded();
    void ShowCaption();
    void ShowSaveNote(const std::string& backupProblem);
    void ActionConnectServerExecute();
    void ActionCopyToFolderExecute();
    void ActionUploadFolderExecute();
    void WatchServer();
    void ServerHasNews();
    void TakeServerNews();
    void ConnectEntryKeys();
    std::int32_t CurrentEntry() const;
    void EditCurrentEntry();
    void DeleteCurrentEntry();
    QString DeleteQuestion(std::int32_t entry) const;
    void KeepShownRows();
    void ShowKeptRows(const TChange& change);
    void ActionWiderColumnExecute();
    void ActionNarrowerColumnExecute();
    void ActionOriginalViewExecute();
    void AwaitServer();
    void LookForServer();

    void RunGuarded(const std::function<void()>& handler);
    void OpenToolWindow(TToolWindow* window);
    void KeepFocus();
    void ReturnFocus();
    bool LoadRegister();
    void ShowCount();
    std::int32_t EntryCount() const;
    QString NotFoundText() const;

    TRegisterDocument& document_;
    std::unique_ptr<TServerWaitBox> serverWait_;
    TDialogs& dialogs_;
    TMainWindowLayout layout_;
    TShownRows shown_;
    TShownRows findShown_;  // the find bar's result, as an export takes it
    TClock* clock_ = nullptr;
    bool commandRunning_ = false;  // other users' changes wait until it has ended
    TFindBar* findBar_ = nullptr;
    // Tells a screen reader that a command has done its work.
    TAnnouncer* announcer_ = nullptr;
    std::unique_ptr<TViewCommands> view_;  // the menu "Вид", and the view kept for next time
    // A command on the current entry runs where the table shows part of the register: the
    // change keeps those rows on screen.
    bool keepRows_ = false;
    TToolWindow* addWindow_ = nullptr;
    TToolWindow* editWindow_ = nullptr;
    TToolWindow* searchWindow_ = nullptr;
    TToolWindow* sortWindow_ = nullptr;
    // Where the focus was when a tool window opened: the control, and the table's current
    // cell as column and row.
    QPointer<QWidget> focusBeforeTool_;
    QPoint cellBeforeTool_;
    QString startFolder_;  // where the program started, as the system names it
    // On a server: heard when other users change the register; their changes are taken in
    // between commands only, so that a record number always means what the table showed.
    QSocketNotifier* serverNews_ = nullptr;
    QTimer* serverNewsRetry_ = nullptr;
    bool showingServerLost_ = false;  // the status bar's note says the server is not reached
    QTimer* serverWatch_ = nullptr;
    std::future<bool> serverAnswers_;  // whether a server that went away answers again
    bool serverAnswered_ = false;      // it did: the news are taken, connecting anew
    bool serverNewsWaiting_ = false;
    TServerAddress serverAddress_;  // as last given in the connect box
};
