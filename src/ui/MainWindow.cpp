#include "ui/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <array>
#include <utility>

#include "files/Change.h"
#include "files/Files.h"
#include "ui/AppState.h"
#include "ui/CellDelegate.h"
#include "ui/Clock.h"
#include "ui/CommandBoundary.h"
#include "ui/CurtableModel.h"
#include "ui/Dialogs.h"
#include "ui/EnterPressesButton.h"
#include "ui/JournalKeeper.h"
#include "ui/MenuIconStyle.h"
#include "ui/ProgressBox.h"
#include "ui/RecordNumber.h"
#include "ui/StatusPanels.h"
#include "ui/ToolWindow.h"

namespace {

constexpr QSize kClientSize{648, 376};
constexpr QRect kDocumentArea{0, 0, 648, 356};
constexpr QRect kButtonPanelRect{4, 4, 266, 34};
// The table ends where the status bar begins, so that its horizontal scroll bar shows whole.
constexpr QRect kCurtableRect{0, 42, 648, 314};
constexpr int kStatusBarHeight = 20;
constexpr int kButtonSize = 30;
constexpr int kButtonPictureSize = 24;
constexpr int kButtonTop = 2;
constexpr std::array<int, 9> kButtonLefts{1, 31, 60, 89, 118, 147, 176, 205, 234};
constexpr std::array<int, TCurtableModel::ColumnCount> kColumnWidths{21, 64, 58, 45, 37,
                                                                     50, 94, 81, 186};
constexpr int kRowHeight = 20;
constexpr std::array<int, 3> kPanelWidths{200, 100, 230};

const QString kNotLoaded = QStringLiteral("Файл данных не загружен");
const QString kLoaded = QStringLiteral("Загружен файл данных baza.txt");
const QString kEntriesPrefix = QStringLiteral("Записей: ");
const QString kAskReload = QStringLiteral("Файл данных уже импортирован!\n\n\rПерезагрузить?");
const QString kAskLoad = QStringLiteral("Загрузить данные из файла \"baza.txt\"?");
const QString kFileNotFound = QStringLiteral("Файл не найден!");
const QString kFileAdded = QStringLiteral("Файл добавлен.");
const QString kAskLoadBesideAnotherCopy = QStringLiteral(
    "Файл данных baza.txt уже открыт другой копией программы.\n\nВсё равно загрузить?");
const QString kAskReplaceChanged = QStringLiteral(
    "Файл данных baza.txt изменён другой программой после загрузки.\n\nЗаменить его данными "
    "этой программы?");
const QString kAskLeave =
    QStringLiteral("Имеются не сохраненные данные!\n\n\rВы уверены, что хотите выйти?");
const QString kLoading = QStringLiteral("Загрузка данных…");
const QString kSaving = QStringLiteral("Сохранение данных…");
const QString kAskDelete = QStringLiteral("Вы уверены что хотите удалить запись номер ");
const QString kShowCaption = QStringLiteral("Вывод записи");
const QString kDeleteCaption = QStringLiteral("Удалить запись");
const QString kNumberPrompt = QStringLiteral("Введите номер записи");

// What a screen reader tells about the table and the status panels. A panel's own text
// stays its name, so that the count and the time are read; its role is the description.
const QString kTableName = QStringLiteral("Таблица записей");
const QString kTableDescription = QStringLiteral("Первая строка — заголовки столбцов");
const std::array<QString, 4> kPanelRoles{QStringLiteral("Состояние файла данных"),
                                         QStringLiteral("Число записей"), QString(),
                                         QStringLiteral("Время")};
const QString kEmptyPanelName = QStringLiteral("Пустая панель");

QIcon Picture(const QString& name) {
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
}

// Keeps the item without a picture as tall as the others.
QIcon BlankPicture() {
    QPixmap blank(TMenuIconStyle::kPictureSize, TMenuIconStyle::kPictureSize);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

}  // namespace

TForm1::TForm1(TAppState& state, TDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      state_(state),
      dialogs_(dialogs),
      journal_(std::make_unique<TJournalKeeper>(dialogs, *this, kBaseFileName)) {
    Q_INIT_RESOURCE(orvel);
    setWindowTitle(QStringLiteral("База данных ОРВЕЛ"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/orvel.svg")));

    CreateActions();
    CreateMenus();

    auto* area = new QWidget(this);
    area->setFixedSize(kDocumentArea.size());
    // The area behind the toolbar and the table: the window's colour with a sunken edge.
    auto* document = new QFrame(area);
    document->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    document->setGeometry(kDocumentArea);
    CreateButtonPanel(area);
    CreateTable(area);
    setCentralWidget(area);
    CreateStatusBar();

    setFixedSize(kClientSize.width(), MainMenu1->sizeHint().height() + kClientSize.height());
    TEnterPressesButton::InstallOn(this);
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::SetToolWindows(TToolWindow* add, TToolWindow* edit, TToolWindow* search,
                            TToolWindow* sort) {
    addWindow_ = add;
    editWindow_ = edit;
    searchWindow_ = search;
    sortWindow_ = sort;
}

void TForm1::ShowCentred() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    show();
    move(screen.center() - frameGeometry().center() + frameGeometry().topLeft());
    BitBtns.front()->setFocus();
    // Showing clears it; a keyboard user sees where the focus is before the first Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

// ---- layout

void TForm1::CreateActions() {
    ActionList1 = new QActionGroup(this);
    ActionList1->setExclusive(false);
    ActionOpen = CreateAction(QStringLiteral("Открыть"), QStringLiteral("Открыть файл"),
                              QKeySequence(Qt::CTRL | Qt::Key_O), QStringLiteral("open"),
                              &TForm1::ActionOpenExecute);
    ActionSave = CreateAction(QStringLiteral("Сохранить"), QStringLiteral("Сохранить файл"),
                              QKeySequence(Qt::CTRL | Qt::Key_S), QStringLiteral("save"),
                              &TForm1::ActionSaveExecute);
    ActionAdd = CreateAction(QStringLiteral("Добавить"), QStringLiteral("Добавить запись"),
                             QKeySequence(Qt::CTRL | Qt::Key_A), QStringLiteral("add"),
                             &TForm1::ActionAddExecute);
    ActionEdit = CreateAction(QStringLiteral("Изменить"), QStringLiteral("Изменить запись"),
                              QKeySequence(Qt::CTRL | Qt::Key_E), QStringLiteral("edit"),
                              &TForm1::ActionEditExecute);
    ActionDelete = CreateAction(QStringLiteral("Удалить"), QStringLiteral("Удалить запись"),
                                QKeySequence(Qt::CTRL | Qt::Key_D), QStringLiteral("delete"),
                                &TForm1::ActionDeleteExecute);
    ActionShow = CreateAction(QStringLiteral("Показать"), QStringLiteral("Вывести запись на экран"),
                              QKeySequence(Qt::CTRL | Qt::Key_P), QStringLiteral("show"),
                              &TForm1::ActionShowExecute);
    ActionShowAll =
        CreateAction(QStringLiteral("Показать все"), QStringLiteral("Вывести все записи на экран"),
                     QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_P), QStringLiteral("showall"),
                     &TForm1::ActionShowAllExecute);
    ActionSearch =
        CreateAction(QStringLiteral("поиск"), QStringLiteral("Поиск"), QKeySequence(Qt::Key_F1),
                     QStringLiteral("search"), &TForm1::ActionSearchExecute);
    ActionSort =
        CreateAction(QStringLiteral("Сортировка"), QStringLiteral("Сортировка"),
                     QKeySequence(Qt::Key_F2), QStringLiteral("sort"), &TForm1::ActionSortExecute);
    for (QAction* action : ActionList1->actions()) {
        action->setEnabled(action == ActionOpen);
    }
}

QAction* TForm1::CreateAction(const QString& caption, const QString& hint, const QKeySequence& key,
                              const QString& picture, void (TForm1::*handler)()) {
    auto* action = new QAction(Picture(picture), caption, ActionList1);
    action->setToolTip(hint);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
    connect(action, &QAction::triggered, this,
            [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    addAction(action);
    return action;
}

void TForm1::CreateMenus() {
    menuStyle_ = new TMenuIconStyle();
    menuStyle_->setParent(this);
    MainMenu1 = new QMenuBar(this);
    setMenuBar(MainMenu1);

    N1 = MainMenu1->addMenu(QStringLiteral("Файл"));
    N1->addActions({ActionOpen, ActionSave});
    NExit = N1->addAction(BlankPicture(), QStringLiteral("Выход"));
    connect(NExit, &QAction::triggered, this, [this] { RunGuarded([this] { NExitClick(); }); });

    N2 = MainMenu1->addMenu(QStringLiteral("Учет"));
    N2->addActions({ActionAdd, ActionEdit, ActionDelete, ActionShow, ActionShowAll});

    N3 = MainMenu1->addMenu(QStringLiteral("Выполнить"));
    N3->addActions({ActionSearch, ActionSort});

    for (QMenu* menu : {N1, N2, N3}) {
        menu->setStyle(menuStyle_);
    }
}

void TForm1::CreateButtonPanel(QWidget* area) {
    ButtonPanel = new QGroupBox(area);
    ButtonPanel->setGeometry(kButtonPanelRect);
    const std::array<QAction*, 9> actions{ActionOpen,    ActionSave,   ActionAdd,
                                          ActionEdit,    ActionDelete, ActionShow,
                                          ActionShowAll, ActionSearch, ActionSort};
    QWidget* previous = nullptr;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        auto* button = new QToolButton(ButtonPanel);
        button->setObjectName(QStringLiteral("BitBtn%1").arg(i + 1));
        button->setDefaultAction(actions[i]);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIconSize({kButtonPictureSize, kButtonPictureSize});
        button->setGeometry(kButtonLefts[i], kButtonTop, kButtonSize, kButtonSize);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAccessibleName(actions[i]->toolTip());
        button->setAccessibleDescription(TMenuIconStyle::KeyText(actions[i]->shortcut()));
        if (previous) {
            setTabOrder(previous, button);
        }
        previous = button;
        BitBtns.push_back(button);
    }
}

void TForm1::CreateTable(QWidget* area) {
    model_ = new TCurtableModel(state_.AutoBase, this);
    Curtable = new QTableView(area);
    Curtable->setObjectName(QStringLiteral("Curtable"));
    Curtable->setGeometry(kCurtableRect);
    Curtable->setModel(model_);
    Curtable->setItemDelegate(new TCellDelegate(Curtable));
    Curtable->horizontalHeader()->hide();
    Curtable->verticalHeader()->hide();
    Curtable->verticalHeader()->setMinimumSectionSize(1);
    Curtable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Curtable->verticalHeader()->setDefaultSectionSize(kRowHeight);
    Curtable->horizontalHeader()->setMinimumSectionSize(1);
    Curtable->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int column = 0; column < TCurtableModel::ColumnCount; ++column) {
        Curtable->setColumnWidth(column, kColumnWidths[static_cast<std::size_t>(column)]);
    }
    Curtable->setShowGrid(true);
    Curtable->setSelectionMode(QAbstractItemView::SingleSelection);
    Curtable->setSelectionBehavior(QAbstractItemView::SelectItems);
    Curtable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Curtable->setWordWrap(false);
    Curtable->setCornerButtonEnabled(false);
    // Tab leaves the table for the toolbar; the arrow keys move between the cells.
    Curtable->setTabKeyNavigation(false);
    Curtable->setAccessibleName(kTableName);
    Curtable->setAccessibleDescription(kTableDescription);
    setTabOrder(BitBtns.back(), Curtable);
}

void TForm1::CreateStatusBar() {
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(kStatusBarHeight);
    auto* row = new TStatusPanels(StatusBar1, {kPanelWidths.begin(), kPanelWidths.end()});
    for (std::size_t panel = 0; panel < row->Count(); ++panel) {
        QLabel* label = row->Panel(panel);
        label->setAccessibleDescription(kPanelRoles[panel]);
        if (panel == 2) {  // never written, so its text gives it no name
            label->setAccessibleName(kEmptyPanelName);
        }
        label->setAlignment(Qt::AlignVCenter | (panel == 2   ? Qt::AlignRight
                                                : panel == 3 ? Qt::AlignHCenter
                                                             : Qt::AlignLeft));
        panels_.push_back(label);
    }
    setStatusBar(StatusBar1);
}

// ---- handlers

void TForm1::FormCreate() {
    clock_ = new TClock(this);
    connect(clock_, &TClock::Tick, this, &TForm1::IdleProc);
    clock_->Start();
    panels_[0]->setText(kNotLoaded);
    panels_[1]->setText(kEntriesPrefix + QString::number(0));
    model_->ShowTitleOnly();
    state_.BaseFile.name = kBaseFileName;
    state_.Loaded = false;
    state_.Saved = true;
}

// Runs at the start of each second; the panel is repainted only when its text changes.
void TForm1::IdleProc(const QString& time) {
    if (panels_[3]->text() != time) {
        panels_[3]->setText(time);
    }
}

void TForm1::ActionOpenExecute() {
    if (state_.Loaded && dialogs_.Ask(TBoxKind::Warning, kAskReload) == TAnswer::No) {
        return;
    }
    if (dialogs_.Ask(TBoxKind::Plain, kAskLoad) == TAnswer::No) {
        return;
    }
    if (!QFileInfo(QString::fromLatin1(kBaseFileName)).isFile()) {
        dialogs_.Notify(TBoxKind::Error, kFileNotFound);
        return;
    }
    if (!state_.RegisterLock.Take(state_.BaseFile.name) &&
        dialogs_.Ask(TBoxKind::Warning, kAskLoadBesideAnotherCopy) != TAnswer::Yes) {
        return;
    }
    bool loaded = false;
    try {
        loaded = LoadRegister();
    } catch (...) {
        ReleaseLockUnlessLoaded();
        throw;
    }
    if (!loaded) {
        ReleaseLockUnlessLoaded();
        return;  // stopped by the user: the register, the status bar and the table as they were
    }
    panels_[0]->setText(kLoaded);
    ShowCount();
    dialogs_.Notify(TBoxKind::Plain, kFileAdded);
    state_.Loaded = true;
    for (QAction* action : {ActionAdd, ActionEdit, ActionDelete, ActionShow, ActionShowAll,
                            ActionSearch, ActionSort}) {
        action->setEnabled(true);
    }
    journal_->Opened(state_.BaseFile, *state_.AutoBase);
}

// The table keeps showing the current register while the new one is read, and is cleared
// when the Open ends, unless the user stopped it.
bool TForm1::LoadRegister() {
    std::unique_ptr<Torvel> loaded;
    TProgressBox progress(this, kLoading);
    bool done = false;
    try {
        done = progress.Run([this, &loaded](TProgress& report) {
            OpenBaseFiles(state_.BaseFile, state_.TypeFile, loaded, &report);
        });
    } catch (...) {
        model_->ShowTitleOnly();
        throw;
    }
    if (done) {
        model_->ShowTitleOnly();
        released_.Release(std::exchange(state_.AutoBase, std::move(loaded)));
    }
    return done;
}

// With no register loaded there is nothing to warn another copy of.
void TForm1::ReleaseLockUnlessLoaded() {
    if (!state_.Loaded) {
        state_.RegisterLock.Release();
    }
}

void TForm1::ActionSaveExecute() {
    if (state_.AutoBase) {
        // Another copy of the program, or an editor, may have saved since this one loaded.
        if (ChangedSince(state_.BaseFile.name, state_.BaseFile.seen) &&
            dialogs_.Ask(TBoxKind::Warning, kAskReplaceChanged) != TAnswer::Yes) {
            return;
        }
        TProgressBox progress(this, kSaving);
        const bool done = progress.Run([this](TProgress& report) {
            SaveBaseFiles(state_.BaseFile, state_.TypeFile, *state_.AutoBase, &report);
        });
        if (!done) {
            return;  // stopped by the user: both files as they were, the data still unsaved
        }
    }
    ActionSave->setEnabled(false);
    state_.Saved = true;
    journal_->Saved(state_.BaseFile);
}

void TForm1::NExitClick() {
    close();
}

void TForm1::ActionAddExecute() {
    OpenToolWindow(addWindow_);
}

void TForm1::ActionEditExecute() {
    OpenToolWindow(editWindow_);
}

void TForm1::ActionDeleteExecute() {
    const QString typed = dialogs_.InputBox(kDeleteCaption, kNumberPrompt);
    if (!typed.isEmpty()) {
        const std::int32_t n = TypedRecordNumber(typed);
        if (n > EntryCount() || n <= 0) {
            dialogs_.Notify(TBoxKind::Plain, NotFoundText());
        } else {
            if (dialogs_.Ask(TBoxKind::Plain, kAskDelete + typed + u'?') == TAnswer::Yes) {
                const TChange change = TChange::Delete(n);
                journal_->Record(change);
                ApplyChange(*state_.AutoBase, change);
            }
            showall();
            MarkChanged();
        }
    }
    ShowCount();
}

void TForm1::ActionShowExecute() {
    const QString typed = dialogs_.InputBox(kShowCaption, kNumberPrompt);
    if (typed.isEmpty()) {
        return;
    }
    const std::int32_t n = TypedRecordNumber(typed);
    if (n > EntryCount() || n <= 0) {
        dialogs_.Notify(TBoxKind::Plain, NotFoundText());
        return;
    }
    model_->ShowEntries({n - 1});
}

void TForm1::ActionShowAllExecute() {
    showall();
}

void TForm1::ActionSearchExecute() {
    OpenToolWindow(searchWindow_);
}

void TForm1::ActionSortExecute() {
    OpenToolWindow(sortWindow_);
}

bool TForm1::formclose() {
    return state_.Saved || dialogs_.Ask(TBoxKind::Warning, kAskLeave) != TAnswer::No;
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Inert while a tool window is open, like every other way into this window.
    bool mayClose = isEnabled();
    if (mayClose) {
        RunCommand(dialogs_, [this, &mayClose] { mayClose = formclose(); });
    }
    if (!mayClose) {
        event->ignore();
        return;
    }
    RunCommand(dialogs_, [this] { journal_->Leaving(); });
    for (TToolWindow* window : {addWindow_, editWindow_, searchWindow_, sortWindow_}) {
        if (window) {
            window->hide();
        }
    }
    event->accept();
}

// ---- what the tool windows use

void TForm1::showall() {
    model_->ShowAllEntries();
}

void TForm1::ShowRows(std::vector<std::int32_t> indices) {
    model_->ShowEntries(std::move(indices));
}

void TForm1::ShowCount() {
    panels_[1]->setText(kEntriesPrefix + QString::number(EntryCount()));
}

bool TForm1::RecordChange(const TChange& change) {
    return RunCommand(dialogs_, [this, &change] { journal_->Record(change); });
}

void TForm1::MarkChanged() {
    state_.Saved = false;
    ActionSave->setEnabled(true);
}

void TForm1::SetMainEnabled(bool enabled) {
    setEnabled(enabled);
    if (enabled) {
        ReturnFocus();
    }
}

QString TForm1::PanelText(int panel) const {
    return panels_.at(static_cast<std::size_t>(panel))->text();
}

// ---- helpers

void TForm1::RunGuarded(const std::function<void()>& handler) {
    // A shortcut can reach a disabled window through the tool window's keys; it must not act.
    if (!isEnabled()) {
        return;
    }
    RunCommand(dialogs_, handler);
}

void TForm1::OpenToolWindow(TToolWindow* window) {
    if (!window) {
        return;
    }
    KeepFocus();
    window->OpenTool();
    SetMainEnabled(false);
}

// Disabling the window takes the focus from its control; without this the user would come
// back to the first toolbar button and lose their place.
void TForm1::KeepFocus() {
    focusBeforeTool_ = focusWidget();
    const QModelIndex cell = Curtable->currentIndex();
    cellBeforeTool_ = {cell.column(), cell.row()};
}

// The table gets its current cell back too, while it still has that row: a refresh after
// Add, Edit or Sort forgets it.
void TForm1::ReturnFocus() {
    QWidget* control = focusBeforeTool_;
    focusBeforeTool_.clear();
    if (!control || !control->isEnabled() || !control->isVisibleTo(this)) {
        return;
    }
    if (control == Curtable && !Curtable->currentIndex().isValid()) {
        const QModelIndex cell = model_->index(cellBeforeTool_.y(), cellBeforeTool_.x());
        if (cell.isValid()) {
            Curtable->setCurrentIndex(cell);
        }
    }
    control->setFocus(Qt::OtherFocusReason);
}

std::int32_t TForm1::EntryCount() const {
    return state_.AutoBase ? state_.AutoBase->Count() : 0;
}

QString TForm1::NotFoundText() const {
    return QStringLiteral("Запись не найдена!\n\nВсего ") + QString::number(EntryCount()) +
           QStringLiteral(" записей");
}
