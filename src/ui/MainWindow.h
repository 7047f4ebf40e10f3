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

class QAction;
class QActionGroup;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTableView;
class QToolButton;
struct TAppState;
class TClock;
class TCurtableModel;
class TDialogs;
class TJournalKeeper;
class TMenuIconStyle;
class TToolWindow;
class Torvel;

// The main window: menu, toolbar, the table of entries, the status bar with the clock, and
// the nine commands. It owns nothing of the register but the view of it; the state is the
// application's.
class TForm1 : public QMainWindow, public TMainLink {
    Q_OBJECT

public:
    TForm1(TAppState& state, TDialogs& dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

    // The Add, Edit, Search and Sort windows that the commands of the same names open.
    void SetToolWindows(TToolWindow* add, TToolWindow* edit, TToolWindow* search,
                        TToolWindow* sort);

    // Shows the window centred on the screen.
    void ShowCentred();

    // TMainLink
    void showall() override;
    void ShowRows(std::vector<std::int32_t> indices) override;
    void ShowCount() override;
    bool RecordChange(const TChange& change) override;
    void MarkChanged() override;
    void SetMainEnabled(bool enabled) override;
    QWidget* MainWindow() override { return this; }

    // What the status panels show, for the commands and their tests.
    QString PanelText(int panel) const;

    TCurtableModel& TableModel() { return *model_; }

    // Members named as the layout names them.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* N1 = nullptr;
    QAction* NExit = nullptr;
    QMenu* N2 = nullptr;
    QMenu* N3 = nullptr;
    QGroupBox* ButtonPanel = nullptr;
    std::vector<QToolButton*> BitBtns;  // BitBtn1 to BitBtn9
    QTableView* Curtable = nullptr;
    QActionGroup* ActionList1 = nullptr;
    QAction* ActionOpen = nullptr;
    QAction* ActionSave = nullptr;
    QAction* ActionAdd = nullptr;
    QAction* ActionEdit = nullptr;
    QAction* ActionDelete = nullptr;
    QAction* ActionShow = nullptr;
    QAction* ActionShowAll = nullptr;
    QAction* ActionSearch = nullptr;
    QAction* ActionSort = nullptr;
    QStatusBar* StatusBar1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    QAction* CreateAction(const QString& caption, const QString& hint, const QKeySequence& key,
                          const QString& picture, void (TForm1::*handler)());
    void CreateMenus();
    void CreateButtonPanel(QWidget* area);
    void CreateTable(QWidget* area);
    void CreateStatusBar();

    void FormCreate();
    void IdleProc(const QString& time);
    void ActionOpenExecute();
    void ActionSaveExecute();
    void NExitClick();
    void ActionAddExecute();
    void ActionEditExecute();
    void ActionDeleteExecute();
    void ActionShowExecute();
    void ActionShowAllExecute();
    void ActionSearchExecute();
    void ActionSortExecute();
    bool formclose();

    void RunGuarded(const std::function<void()>& handler);
    void OpenToolWindow(TToolWindow* window);
    void KeepFocus();
    void ReturnFocus();
    bool LoadRegister();
    void ReleaseLockUnlessLoaded();
    std::int32_t EntryCount() const;
    QString NotFoundText() const;

    TAppState& state_;
    TDialogs& dialogs_;
    TCurtableModel* model_ = nullptr;
    TMenuIconStyle* menuStyle_ = nullptr;
    TClock* clock_ = nullptr;
    std::vector<QLabel*> panels_;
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
