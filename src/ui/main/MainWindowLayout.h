#pragma once

#include <QSize>
#include <QString>
#include <array>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QGroupBox;
class QKeySequence;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTableView;
class QToolButton;
class QWidget;
class TCurtableModel;
class TDocumentArea;
class TMenuIconStyle;
class TTableColumns;
class Torvel;

// The controls of the main window as laid out: caption, menu, toolbar, table and status
// bar, and the nine command actions that menu items and toolbar buttons share. Building it
// puts every control into the window; what the commands do is the window's business. Each
// control carries its layout name as objectName (given beside it here).
struct TMainWindowLayout {
    // Builds the controls into the window; the table shows the registry that `registry`
    // points to.
    TMainWindowLayout(QMainWindow& window, const std::unique_ptr<Torvel>& registry);

    QActionGroup* commands = nullptr;  // ActionList1
    QAction* openAction = nullptr;     // ActionOpen
    QAction* saveAction = nullptr;     // ActionSave
    QAction* addAction = nullptr;      // ActionAdd
    QAction* editAction = nullptr;     // ActionEdit
    QAction* deleteAction = nullptr;   // ActionDelete
    QAction* showAction = nullptr;     // ActionShow
    QAction* showAllAction = nullptr;  // ActionShowAll
    QAction* searchAction = nullptr;   // ActionSearch
    QAction* sortAction = nullptr;     // ActionSort
    // Not among the nine: menu items alone, without a shortcut.
    QAction* printAction = nullptr;      // ActionPrint
    QAction* exportPdfAction = nullptr;  // ActionExportPdf
    QAction* exportAction = nullptr;     // ActionExport
    // ActionFind: the find bar; a command of the menu only, outside the nine.
    QAction* findAction = nullptr;
    // The inspector's questions, in the menu "Выполнить" only, available whenever the find
    // bar is: the summary of a column and the repeated plates.
    QAction* summaryAction = nullptr;       // ActionSummary
    QAction* plateRepeatsAction = nullptr;  // ActionPlateRepeats
    // Undo and Redo: in the menu "Учет" only, outside the nine commands of the toolbar.
    QAction* undoAction = nullptr;  // ActionUndo
    QAction* redoAction = nullptr;  // ActionRedo
    // "История записи": in the menu "Учет" only; a shared register's alone.
    QAction* historyAction = nullptr;  // ActionHistory

    TMenuIconStyle* menuStyle = nullptr;
    QMenuBar* menuBar = nullptr;            // MainMenu1
    QMenu* fileMenu = nullptr;              // N1
    QAction* exitItem = nullptr;            // NExit
    QAction* openFolderAction = nullptr;    // ActionOpenFolder
    QMenu* recentMenu = nullptr;            // RecentFolders
    QAction* restoreAction = nullptr;       // ActionRestoreBackup
    QAction* addFromFileAction = nullptr;   // ActionAddFromFile
    QAction* connectAction = nullptr;       // ActionConnectServer
    QAction* copyToFolderAction = nullptr;  // ActionCopyToFolder: the server's register
    QAction* uploadAction = nullptr;        // ActionUploadFolder: a folder's, to the server
    QAction* menuKey = nullptr;             // F10: opens the first menu
    QMenu* recordsMenu = nullptr;           // N2
    QMenu* runMenu = nullptr;               // N3
    QMenu* viewMenu = nullptr;              // ViewMenu: "Вид"
    QAction* widerAction = nullptr;         // ActionWiderColumn
    QAction* narrowerAction = nullptr;      // ActionNarrowerColumn
    QAction* originalViewAction = nullptr;  // ActionOriginalView
    TDocumentArea* documentArea = nullptr;  // holds the toolbar's group and the table
    QGroupBox* buttonPanel = nullptr;       // ButtonPanel
    std::vector<QToolButton*> toolButtons;  // BitBtn1 to BitBtn9
    TCurtableModel* model = nullptr;
    QTableView* table = nullptr;       // Curtable
    TTableColumns* columns = nullptr;  // the table's column widths
    QStatusBar* statusBar = nullptr;   // StatusBar1
    // Panel0 to Panel3: file state, entry count, a note (empty unless something is amiss),
    // the clock.
    std::vector<QLabel*> panels;

    // Writes the note panel; an empty note leaves the panel as laid out.
    void ShowNote(const QString& note);
    // The history command's hint: what it shows, or why a folder's register has none.
    void ShowHistoryHint(bool onServer);

    // The window's size as laid out: the client area and the menu bar above it.
    QSize LaidOutSize() const;

private:
    void CreateActions(QMainWindow& window);
    void CreateHistoryAction(QMainWindow& window);
    QAction* CreateAction(QMainWindow& window, const QString& name, const QString& caption,
                          const QString& hint, const QKeySequence& key, const QString& picture);
    void CreateExportActions(QMainWindow& window);
    void CreateQuestionActions(QMainWindow& window);
    void CreateFindAction(QMainWindow& window);
    void CreateMenus(QMainWindow& window);
    void CreateFolderItems(QMainWindow& window);
    void CreateServerItems(QMainWindow& window);
    void CreateUndoActions(QMainWindow& window);
    void CreateViewActions(QMainWindow& window);
    void CreateButtonPanel(QWidget* area);
    void CreateTable(QWidget* area, QMainWindow& window, const std::unique_ptr<Torvel>& registry);
    void CreateStatusBar(QMainWindow& window);
};
