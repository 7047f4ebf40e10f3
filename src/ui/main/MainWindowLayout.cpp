/*
 * Builds the controls of the main window in one pass: actions first, then the menus that list
 * them, then the toolbar, the table and the status bar. The constructor runs the Create methods in
 * a fixed order, because each step stores pointers in the layout's fields that later steps use. No
 * handler is connected here: an action carries its text, key and picture, and menus and tool
 * buttons share that one object. After construction, ShowNote and ShowHistoryHint change the texts
 * that depend on the register's state, and LaidOutSize gives the window's first and smallest size.
 */
#include "ui/main/MainWindowLayout.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <tuple>

#include "ui/common/AppTitle.h"
#include "ui/export/ExportTexts.h"
#include "ui/main/DocumentArea.h"
#include "ui/main/MenuIconStyle.h"
#include "ui/main/StatusPanels.h"
#include "ui/speech/CurrentCellReader.h"
#include "ui/table/CellDelegate.h"
#include "ui/table/CurtableModel.h"
#include "ui/table/TableColumns.h"

namespace {

// The client area below the menu bar: 356 pixels of document area plus the 20 of the status bar
// make the 376. A change to either height has to be carried over here.
constexpr QSize kClientSize{648, 376};
const QString kHistoryHint = QStringLiteral(
    "Все изменения текущей записи по журналу сервера: когда, кто, что было и что стало");
const QString kAddFromFileHint =
    QStringLiteral("Добавить в регистр записи из другого baza.txt, из файла CSV или XLSX");
const QString kHistoryFolderHint = QStringLiteral(
    "Только для общего регистра на сервере: регистр в папке не ведёт журнала изменений");
constexpr QRect kDocumentArea{0, 0, 648, 356};
// The panel ends at 4 + 34 = 38, which leaves a gap of 4 pixels above the table's top at 42.
constexpr QRect kButtonPanelRect{4, 4, 266, 34};
// The table ends where the status bar begins, so that its horizontal scroll bar shows whole.
constexpr QRect kCurtableRect{0, 42, 648, 314};
constexpr int kStatusBarHeight = 20;
constexpr int kButtonSize = 30;
constexpr int kButtonPictureSize = 24;
constexpr int kButtonTop = 2;
// Left edges inside the button panel, one for each action of CreateButtonPanel and in the same
// order. The first step is 30 and the others are 29, so from the second button on neighbours
// overlap by one pixel; the last ends at 234 + 30 = 264, within the panel's 266.
constexpr std::array<int, 9> kButtonLefts{1, 31, 60, 89, 118, 147, 176, 205, 234};
constexpr int kRowHeight = 20;
constexpr std::array<int, 3> kPanelWidths{200, 100, 230};

// What a screen reader tells about the table and the status panels. A panel's own text
// stays its name, so that the count and the time are read; its role is the description.
const QString kTableName = QStringLiteral("Таблица записей");
const QString kTableDescription = QStringLiteral("Первая строка — заголовки столбцов");
// Indexed by panel number in CreateStatusBar, so the status row may not have more panels than
// there are roles here. A new panel needs its entry at the same position.
const std::array<QString, 4> kPanelRoles{QStringLiteral("Состояние файла данных"),
                                         QStringLiteral("Число записей"), QString(),
                                         QStringLiteral("Время")};

// Builds a path into the compiled-in resources: "open" gives ":/icons/open.svg". The resources
// must be registered before the first call, which the constructor sees to.
QIcon Picture(const QString& name) {
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
}

// Keeps the item without a picture as tall as the others.
QIcon BlankPicture() {
    QPixmap blank(TMenuIconStyle::kPictureSize, TMenuIconStyle::kPictureSize);
    // A new pixmap's contents are undefined until it is filled; without this the blank could show
    // as stray pixels.
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

// The menu bar creates the menu and owns it, so callers keep the pointer but don't delete it.
// Menus stand in the bar in the order of the calls.
QMenu* AddMenu(QMenuBar* bar, const QString& name, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(name);
    return menu;
}

}  // namespace

// The order matters. The menus take actions that must already exist, LaidOutSize asks the menu bar
// for its height, and CreateTable continues the tab order from the last tool button. The registry
// is only passed on by reference to its unique_ptr, so ownership stays with the caller.
TMainWindowLayout::TMainWindowLayout(QMainWindow& window, const std::unique_ptr<Torvel>& registry) {
    // Registers the icon resources explicitly, since a linker may drop their automatic
    // registration when they sit in a static library. It has to come before the first icon is
    // loaded.
    Q_INIT_RESOURCE(orvel);
    window.setWindowTitle(WindowCaption());
    window.setWindowIcon(QIcon(QStringLiteral(":/icons/orvel.svg")));

    CreateActions(window);
    CreateExportActions(window);
    CreateMenus(window);

    // The area behind the toolbar and the table: the window's colour with a sunken edge.
    documentArea = new TDocumentArea(&window);
    documentArea->setMinimumSize(kDocumentArea.size());
    CreateButtonPanel(documentArea);
    CreateTable(documentArea, window, registry);
    documentArea->SetTable(table, kCurtableRect.top());
    window.setCentralWidget(documentArea);
    CreateStatusBar(window);

    // As laid out at first; the user may enlarge the window, never make it smaller.
    window.setMinimumSize(LaidOutSize());
    window.resize(LaidOutSize());
}

// Adds the menu bar's preferred height, which depends on font and style, to the fixed client area:
// with a hint of 24 the result is 648 by 400. It reads menuBar, so it may be called only after
// CreateMenus.
QSize TMainWindowLayout::LaidOutSize() const {
    return {kClientSize.width(), menuBar->sizeHint().height() + kClientSize.height()};
}

void TMainWindowLayout::CreateActions(QMainWindow& window) {
    // Each row names the field to fill by a pointer to member, so one loop can create the actions
    // and store each in its own field.
    struct TCommand {
        QAction* TMainWindowLayout::*action;
        const char* name;
        QString caption;
        QString hint;
        QKeySequence key;
        const char* picture;
    };
    // An ampersand marks the item's access key in its menu.
    const TCommand commandTable[] = {
        {&TMainWindowLayout::openAction, "ActionOpen", QStringLiteral("&Открыть"),
         QStringLiteral("Открыть файл"), QKeySequence(Qt::CTRL | Qt::Key_O), "open"},
        {&TMainWindowLayout::saveAction, "ActionSave", QStringLiteral("&Сохранить"),
         QStringLiteral("Сохранить файл"), QKeySequence(Qt::CTRL | Qt::Key_S), "save"},
        {&TMainWindowLayout::addAction, "ActionAdd", QStringLiteral("&Добавить"),
         QStringLiteral("Добавить запись"), QKeySequence(Qt::CTRL | Qt::Key_A), "add"},
        {&TMainWindowLayout::editAction, "ActionEdit", QStringLiteral("&Изменить"),
         QStringLiteral("Изменить запись"), QKeySequence(Qt::CTRL | Qt::Key_E), "edit"},
        {&TMainWindowLayout::deleteAction, "ActionDelete", QStringLiteral("&Удалить"),
         QStringLiteral("Удалить запись"), QKeySequence(Qt::CTRL | Qt::Key_D), "delete"},
        {&TMainWindowLayout::showAction, "ActionShow", QStringLiteral("&Показать"),
         QStringLiteral("Вывести запись на экран"), QKeySequence(Qt::CTRL | Qt::Key_P), "show"},
        {&TMainWindowLayout::showAllAction, "ActionShowAll", QStringLiteral("Показать &все"),
         QStringLiteral("Вывести все записи на экран"),
         QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_P), "showall"},
        {&TMainWindowLayout::searchAction, "ActionSearch", QStringLiteral("&поиск"),
         QStringLiteral("Поиск"), QKeySequence(Qt::Key_F1), "search"},
        {&TMainWindowLayout::sortAction, "ActionSort", QStringLiteral("&Сортировка"),
         QStringLiteral("Сортировка"), QKeySequence(Qt::Key_F2), "sort"},
    };
    // The group is the parent of the actions made by CreateAction and the window is the parent of
    // the group, so they are all deleted with the window. A group is exclusive by default, which
    // would tie checkable actions together; these are independent commands.
    commands = new QActionGroup(&window);
    commands->setObjectName(QStringLiteral("ActionList1"));
    commands->setExclusive(false);
    for (const TCommand& command : commandTable) {
        this->*command.action =
            CreateAction(window, QLatin1String(command.name), command.caption, command.hint,
                         command.key, QLatin1String(command.picture));
    }
    CreateFindAction(window);
    CreateQuestionActions(window);
}

// The action's parent is the window and not the group, so whatever is done to the group as a whole
// leaves Find alone.
void TMainWindowLayout::CreateFindAction(QMainWindow& window) {
    findAction = new QAction(Picture(QStringLiteral("find")), QStringLiteral("&Найти"), &window);
    findAction->setObjectName(QStringLiteral("ActionFind"));
    findAction->setToolTip(QStringLiteral("Найти записи по части значения"));
    findAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    findAction->setShortcutContext(Qt::WindowShortcut);
    findAction->setShortcutVisibleInContextMenu(true);
    window.addAction(findAction);
}

QAction* TMainWindowLayout::CreateAction(QMainWindow& window, const QString& name,
                                         const QString& caption, const QString& hint,
                                         const QKeySequence& key, const QString& picture) {
    // An action created with a group as its parent joins that group by itself, so the group must
    // exist before this is called.
    auto* action = new QAction(Picture(picture), caption, commands);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
    // A shortcut works only through a widget that the action belongs to. Adding it to the window
    // keeps the key working whatever the menus and the toolbar do with the action.
    window.addAction(action);
    return action;
}

// These two have no shortcut and are therefore not added to the window; the menu alone offers
// them. Their parent, the window, deletes them.
void TMainWindowLayout::CreateQuestionActions(QMainWindow& window) {
    summaryAction =
        new QAction(Picture(QStringLiteral("summary")), QStringLiteral("С&водка…"), &window);
    summaryAction->setObjectName(QStringLiteral("ActionSummary"));
    summaryAction->setToolTip(
        QStringLiteral("Сколько записей у каждого значения столбца, с диаграммой"));
    plateRepeatsAction = new QAction(Picture(QStringLiteral("repeats")),
                                     QStringLiteral("Пов&торы номеров"), &window);
    plateRepeatsAction->setObjectName(QStringLiteral("ActionPlateRepeats"));
    plateRepeatsAction->setToolTip(
        QStringLiteral("Показать записи с одинаковыми номером и регионом"));
}

void TMainWindowLayout::CreateExportActions(QMainWindow& window) {
    // The menu's texts carry the access keys; the boxes take the captions without them.
    const std::array<std::tuple<QAction**, const char*, QString, QString>, 3> exports{{
        {&printAction, "ActionPrint", QStringLiteral("Пе&чать…"), ExportTexts::kPrintHint},
        {&exportPdfAction, "ActionExportPdf", QStringLiteral("Экспо&рт в PDF…"),
         ExportTexts::kPdfHint},
        {&exportAction, "ActionExport", QStringLiteral("&Экспорт…"), ExportTexts::kExportHint},
    }};
    // Each tuple holds the address of a field, so the assignment through it sets printAction and
    // the others. CreateMenus reads those fields, hence this method has to run first.
    for (const auto& [action, name, caption, hint] : exports) {
        *action = new QAction(BlankPicture(), caption, &window);
        (*action)->setObjectName(QLatin1String(name));
        (*action)->setToolTip(hint);
    }
}

void TMainWindowLayout::CreateMenus(QMainWindow& window) {
    // Made before any menu because CreateFolderItems already sets it on the submenu. A widget
    // doesn't take ownership of its style, so the window is made the parent that deletes it.
    menuStyle = new TMenuIconStyle();
    menuStyle->setParent(&window);
    menuBar = new QMenuBar(&window);
    menuBar->setObjectName(QStringLiteral("MainMenu1"));
    window.setMenuBar(menuBar);

    fileMenu = AddMenu(menuBar, QStringLiteral("N1"), QStringLiteral("&Файл"));
    fileMenu->addActions({openAction, saveAction});
    // Adds its items to the file menu itself, so the place of this call decides where they stand:
    // after Save and before Print.
    CreateFolderItems(window);
    fileMenu->addActions({printAction, exportPdfAction, exportAction});
    exitItem = fileMenu->addAction(BlankPicture(), QStringLiteral("&Выход"));
    exitItem->setObjectName(QStringLiteral("NExit"));
    exitItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    exitItem->setShortcutContext(Qt::WindowShortcut);
    // The menu created this item and owns it; the window gets it as well so that Ctrl+Q is heard
    // in the whole window.
    window.addAction(exitItem);

    recordsMenu = AddMenu(menuBar, QStringLiteral("N2"), QStringLiteral("&Учет"));
    recordsMenu->addActions({addAction, editAction, deleteAction, showAction, showAllAction});
    // Only creates the actions; the next line puts them into the menu. The history action and the
    // view actions are handled in the same two steps, and in the other order the menu would be
    // given pointers not yet set.
    CreateUndoActions(window);
    recordsMenu->addActions({undoAction, redoAction});
    CreateHistoryAction(window);
    recordsMenu->addAction(historyAction);

    runMenu = AddMenu(menuBar, QStringLiteral("N3"), QStringLiteral("&Выполнить"));
    runMenu->addActions({searchAction, sortAction, findAction, summaryAction, plateRepeatsAction});

    viewMenu = AddMenu(menuBar, QStringLiteral("ViewMenu"), QStringLiteral("В&ид"));
    CreateViewActions(window);
    viewMenu->addActions({widerAction, narrowerAction, originalViewAction});

    for (QMenu* menu : {fileMenu, recordsMenu, runMenu, viewMenu}) {
        // A style set on a widget doesn't pass to its children, so each menu needs it set
        // separately, and the bar too. A menu added later has to join this list.
        menu->setStyle(menuStyle);
    }
    menuBar->setStyle(menuStyle);
    // The filter is installed on the application, so the style object sees the events of every
    // widget in the program and not just of the menus. Qt removes the filter when the object is
    // deleted.
    qApp->installEventFilter(menuStyle);

    // F10 leads into the menus as on other desktops.
    menuKey = new QAction(&window);
    menuKey->setObjectName(QStringLiteral("MenuKey"));
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    menuKey->setShortcutContext(Qt::WindowShortcut);
    window.addAction(menuKey);
}

// Other registers and earlier copies of this one; no shortcuts, no toolbar buttons.
void TMainWindowLayout::CreateFolderItems(QMainWindow& window) {
    openFolderAction = new QAction(BlankPicture(), QStringLiteral("Открыть &папку…"), &window);
    openFolderAction->setObjectName(QStringLiteral("ActionOpenFolder"));
    fileMenu->addAction(openFolderAction);
    recentMenu = fileMenu->addMenu(BlankPicture(), QStringLiteral("Посл&едние папки"));
    recentMenu->setObjectName(QStringLiteral("RecentFolders"));
    // The loop in CreateMenus covers only the top-level menus, so this submenu is given the style
    // here.
    recentMenu->setStyle(menuStyle);
    restoreAction = new QAction(BlankPicture(), QStringLiteral("Восстановить из &копии…"), &window);
    restoreAction->setObjectName(QStringLiteral("ActionRestoreBackup"));
    fileMenu->addAction(restoreAction);
    addFromFileAction = new QAction(BlankPicture(), QStringLiteral("Добавить из &файла…"), &window);
    addFromFileAction->setObjectName(QStringLiteral("ActionAddFromFile"));
    fileMenu->addAction(addFromFileAction);
    addFromFileAction->setToolTip(kAddFromFileHint);
    // A menu doesn't show tool tips unless told to, so the same hint is also set as the status
    // tip, which appears while the item is highlighted, and as the What's This text.
    addFromFileAction->setStatusTip(kAddFromFileHint);
    addFromFileAction->setWhatsThis(kAddFromFileHint);
    CreateServerItems(window);
}

// The register an office shares on a server; no shortcuts, no toolbar buttons.
void TMainWindowLayout::CreateServerItems(QMainWindow& window) {
    const std::tuple<QAction**, const char*, QString> items[] = {
        {&connectAction, "ActionConnectServer", QStringLiteral("По&дключиться к серверу…")},
        {&copyToFolderAction, "ActionCopyToFolder", QStringLiteral("Со&хранить копию в папку…")},
        {&uploadAction, "ActionUploadFolder", QStringLiteral("&Загрузить папку на сервер…")},
    };
    // The order of the table is the order in the menu, as each item is appended as soon as it is
    // made.
    for (const auto& [action, name, caption] : items) {
        *action = new QAction(BlankPicture(), caption, &window);
        (*action)->setObjectName(QLatin1String(name));
        fileMenu->addAction(*action);
    }
}

// Their texts say what they would take back or make again; the window keeps them current.
void TMainWindowLayout::CreateUndoActions(QMainWindow& window) {
    const std::tuple<QAction**, QString, QString> actions[] = {
        {&undoAction, QStringLiteral("ActionUndo"), QStringLiteral("&Отменить")},
        {&redoAction, QStringLiteral("ActionRedo"), QStringLiteral("Повто&рить")}};
    for (const auto& [action, name, caption] : actions) {
        *action = new QAction(BlankPicture(), caption, &window);
        (*action)->setObjectName(name);
        (*action)->setShortcutContext(Qt::WindowShortcut);
        (*action)->setShortcutVisibleInContextMenu(true);
        // Lets the keys work through the window, as in CreateAction. The keys themselves are set
        // after the loop, because Redo has two of them and Undo one.
        window.addAction(*action);
    }
    undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // The first key of the list is the primary one, which the menu shows beside the item;
    // Ctrl+Shift+Z works as well but isn't displayed.
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
}

// The table's current column a step wider or narrower, for the keyboard; the window and the
// columns as laid out at first.
void TMainWindowLayout::CreateViewActions(QMainWindow& window) {
    const std::tuple<QAction**, const char*, QString, QString, QKeySequence> actions[] = {
        {&widerAction, "ActionWiderColumn", QStringLiteral("&Шире столбец"),
         QStringLiteral("Расширить столбец текущей ячейки"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right)},
        {&narrowerAction, "ActionNarrowerColumn", QStringLiteral("&Уже столбец"),
         QStringLiteral("Сузить столбец текущей ячейки"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left)},
        {&originalViewAction, "ActionOriginalView", QStringLiteral("&Исходный вид"),
         QStringLiteral("Размер окна и ширина столбцов как при первом запуске"), QKeySequence()},
    };
    // The original view has an empty key sequence in the table, which setShortcut takes as no
    // shortcut, so the loop needs no special case for it.
    for (const auto& [action, name, caption, hint, key] : actions) {
        *action = new QAction(BlankPicture(), caption, &window);
        (*action)->setObjectName(QLatin1String(name));
        (*action)->setToolTip(hint);
        (*action)->setShortcut(key);
        (*action)->setShortcutContext(Qt::WindowShortcut);
        (*action)->setShortcutVisibleInContextMenu(true);
        window.addAction(*action);
    }
}

// A shared register's alone; its hint, set by the window, says why a folder's has none.
void TMainWindowLayout::CreateHistoryAction(QMainWindow& window) {
    historyAction = new QAction(BlankPicture(), QStringLiteral("История &записи"), &window);
    historyAction->setObjectName(QStringLiteral("ActionHistory"));
    historyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
    historyAction->setShortcutContext(Qt::WindowShortcut);
    historyAction->setShortcutVisibleInContextMenu(true);
    window.addAction(historyAction);
}

// Puts the same text in all three places where an action can explain itself, so they can't
// disagree. It doesn't enable or disable the action, and must be called again when the register
// moves between a folder and a server.
void TMainWindowLayout::ShowHistoryHint(bool onServer) {
    const QString hint = onServer ? kHistoryHint : kHistoryFolderHint;
    historyAction->setToolTip(hint);
    historyAction->setStatusTip(hint);
    historyAction->setWhatsThis(hint);
}

void TMainWindowLayout::CreateButtonPanel(QWidget* area) {
    buttonPanel = new QGroupBox(area);
    buttonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    buttonPanel->setGeometry(kButtonPanelRect);
    // The position in this list gives each button its left edge, its object name and its place in
    // the tab order: openAction becomes BitBtn1 at 1, sortAction BitBtn9 at 234. Adding an action
    // needs another entry in kButtonLefts too.
    const std::array<QAction*, 9> actions{openAction,    saveAction,   addAction,
                                          editAction,    deleteAction, showAction,
                                          showAllAction, searchAction, sortAction};
    QWidget* previous = nullptr;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        auto* button = new QToolButton(buttonPanel);
        button->setObjectName(QStringLiteral("BitBtn%1").arg(i + 1));
        // From here on the button follows its action: picture, tool tip and enabled state come
        // from it, and a click triggers it. Nothing else has to update the buttons.
        button->setDefaultAction(actions[i]);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize({kButtonPictureSize, kButtonPictureSize});
        button->setGeometry(kButtonLefts[i], kButtonTop, kButtonSize, kButtonSize);
        // A tool button by default takes the focus from the Tab key alone; with this a mouse click
        // gives it the focus too.
        button->setFocusPolicy(Qt::StrongFocus);
        // The button shows only a picture, so a screen reader is given the hint as its name and
        // the shortcut as its description. Both are copied once: if the action's hint or key
        // changes later, they must be set again.
        button->setAccessibleName(actions[i]->toolTip());
        button->setAccessibleDescription(TMenuIconStyle::KeyText(actions[i]->shortcut()));
        // Links each button to the one before it, so Tab goes through them from left to right; the
        // first has no predecessor.
        if (previous) {
            QWidget::setTabOrder(previous, button);
        }
        previous = button;
        toolButtons.push_back(button);
    }
}

// Must run after CreateButtonPanel, whose last button precedes the table in the tab order. The
// view owns neither its model nor its delegate, so these get the window and the table as parents.
void TMainWindowLayout::CreateTable(QWidget* area, QMainWindow& window,
                                    const std::unique_ptr<Torvel>& registry) {
    model = new TCurtableModel(registry, &window);
    table = new QTableView(area);
    table->setObjectName(QStringLiteral("Curtable"));
    table->setGeometry(kCurtableRect);
    table->setModel(model);
    table->setItemDelegate(new TCellDelegate(table));
    // Both headers are hidden because the column titles are the first row of the table itself.
    // They still exist and decide the row heights and column widths.
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    // Lowers the minimum that the header otherwise takes from font and style, so that it doesn't
    // limit the sizes set from code.
    table->verticalHeader()->setMinimumSectionSize(1);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->horizontalHeader()->setMinimumSectionSize(1);
    // Fixed only keeps the user from dragging the borders and the header from stretching its
    // sections; code can still change a column's width.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    columns = new TTableColumns(*table);
    table->setShowGrid(true);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectItems);
    // No click or key press opens an editor in a cell, so the table only displays values and
    // changes to them come by way of the commands.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setWordWrap(false);
    table->setCornerButtonEnabled(false);
    // Tab leaves the table for the toolbar; the arrow keys move between the cells.
    table->setTabKeyNavigation(false);
    table->setAccessibleName(kTableName);
    table->setAccessibleDescription(kTableDescription);
    TCurrentCellReader::InstallOn(table);
    // Needs at least one button in toolButtons, since back() on an empty vector is undefined.
    QWidget::setTabOrder(toolButtons.back(), table);
}

void TMainWindowLayout::CreateStatusBar(QMainWindow& window) {
    statusBar = new QStatusBar(&window);
    statusBar->setObjectName(QStringLiteral("StatusBar1"));
    statusBar->setSizeGripEnabled(false);
    // The same 20 pixels that kClientSize counts for it; a height left to the style would take
    // room from the table or leave a gap.
    statusBar->setFixedHeight(kStatusBarHeight);
    auto* row = new TStatusPanels(statusBar, {kPanelWidths.begin(), kPanelWidths.end()});
    for (std::size_t panel = 0; panel < row->Count(); ++panel) {
        QLabel* label = row->Panel(panel);
        // The note panel is named by its note alone: empty, it has nothing to be read.
        label->setAccessibleDescription(kPanelRoles[panel]);
        // The note, panel 2, is set to the right, the time, panel 3, is centred, and the file
        // state and the count stay on the left.
        label->setAlignment(Qt::AlignVCenter | (panel == 2   ? Qt::AlignRight
                                                : panel == 3 ? Qt::AlignHCenter
                                                             : Qt::AlignLeft));
        // Kept in the order of the row, so an index into panels means the same panel as in
        // kPanelRoles; ShowNote relies on it.
        panels.push_back(label);
    }
    window.setStatusBar(statusBar);
}

// Replaces the note as a whole, so an empty string clears it. The panels exist once the
// constructor has run CreateStatusBar; the index isn't checked.
void TMainWindowLayout::ShowNote(const QString& note) {
    panels[2]->setText(note);
}
