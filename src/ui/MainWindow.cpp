#include "ui/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <utility>

#include "document/RegisterDocument.h"
#include "registry/AutoArray.h"
#include "registry/Change.h"
#include "ui/Announcer.h"
#include "ui/Clock.h"
#include "ui/CommandBoundary.h"
#include "ui/Confirmations.h"
#include "ui/CurtableModel.h"
#include "ui/Dialogs.h"
#include "ui/EnterPressesButton.h"
#include "ui/ProgressBox.h"
#include "ui/RecordNumber.h"
#include "ui/ToolWindow.h"

namespace {

const QString kNotLoaded = QStringLiteral("Файл данных не загружен");
const QString kLoaded = QStringLiteral("Загружен файл данных baza.txt");
const QString kEntriesPrefix = QStringLiteral("Записей: ");
const QString kAskReload = QStringLiteral("Файл данных уже импортирован!\n\n\rПерезагрузить?");
const QString kAskLoad = QStringLiteral("Загрузить данные из файла \"baza.txt\"?");
const QString kFileNotFound = QStringLiteral("Файл не найден!");
const QString kFileAdded = QStringLiteral("Файл добавлен.");
const QString kAskLeave =
    QStringLiteral("Имеются не сохраненные данные!\n\n\rВы уверены, что хотите выйти?");
const QString kLoading = QStringLiteral("Загрузка данных…");
const QString kSaving = QStringLiteral("Сохранение данных…");
const QString kAskDelete = QStringLiteral("Вы уверены что хотите удалить запись номер ");
const QString kShowCaption = QStringLiteral("Вывод записи");
const QString kDeleteCaption = QStringLiteral("Удалить запись");
const QString kNumberPrompt = QStringLiteral("Введите номер записи");
const QString kUnprotected = QStringLiteral("Изменения не защищены от сбоя");

}  // namespace

TMainWindow::TMainWindow(TRegisterDocument& document, TDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      document_(document),
      dialogs_(dialogs),
      layout_(*this, document.RegisterPointer()),
      announcer_(new TAnnouncer(this)) {
    setObjectName(QStringLiteral("Form1"));
    document_.SetObserver(this);
    ConnectCommands();
    TEnterPressesButton::InstallOn(this);
    FormCreate();
}

TMainWindow::~TMainWindow() {
    document_.SetObserver(nullptr);
}

void TMainWindow::SetToolWindows(TToolWindow* add, TToolWindow* edit, TToolWindow* search,
                                 TToolWindow* sort) {
    addWindow_ = add;
    editWindow_ = edit;
    searchWindow_ = search;
    sortWindow_ = sort;
}

void TMainWindow::ShowCentred() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    show();
    move(screen.center() - frameGeometry().center() + frameGeometry().topLeft());
    layout_.toolButtons.front()->setFocus();
    // Showing clears it; a keyboard user sees where the focus is before the first Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

// Every command runs through the command boundary, and only while the window is enabled.
void TMainWindow::ConnectCommands() {
    const std::pair<QAction*, void (TMainWindow::*)()> commands[] = {
        {layout_.openAction, &TMainWindow::ActionOpenExecute},
        {layout_.saveAction, &TMainWindow::ActionSaveExecute},
        {layout_.addAction, &TMainWindow::ActionAddExecute},
        {layout_.editAction, &TMainWindow::ActionEditExecute},
        {layout_.deleteAction, &TMainWindow::ActionDeleteExecute},
        {layout_.showAction, &TMainWindow::ActionShowExecute},
        {layout_.showAllAction, &TMainWindow::ActionShowAllExecute},
        {layout_.searchAction, &TMainWindow::ActionSearchExecute},
        {layout_.sortAction, &TMainWindow::ActionSortExecute},
        {layout_.exitItem, &TMainWindow::ExitClick}};
    for (const auto& [action, handler] : commands) {
        connect(action, &QAction::triggered, this,
                [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    }
    connect(layout_.menuKey, &QAction::triggered, this,
            [this] { RunGuarded([this] { OpenFirstMenu(); }); });
}

// As Alt and the menu's letter do: the menu opens with its first available item chosen.
void TMainWindow::OpenFirstMenu() {
    layout_.menuBar->setActiveAction(layout_.fileMenu->menuAction());
    for (QAction* item : layout_.fileMenu->actions()) {
        if (item->isEnabled() && !item->isSeparator()) {
            layout_.fileMenu->setActiveAction(item);
            break;
        }
    }
}

// ---- handlers

void TMainWindow::FormCreate() {
    clock_ = new TClock(this);
    connect(clock_, &TClock::Tick, this, &TMainWindow::ShowTime);
    clock_->Start();
    layout_.panels[0]->setText(kNotLoaded);
    layout_.panels[1]->setText(kEntriesPrefix + QString::number(0));
    layout_.model->ShowTitleOnly();
}

// Runs at the start of each second; the panel is repainted only when its text changes.
void TMainWindow::ShowTime(const QString& time) {
    if (layout_.panels[3]->text() != time) {
        layout_.panels[3]->setText(time);
    }
}

void TMainWindow::ActionOpenExecute() {
    if (document_.Loaded() && dialogs_.Ask(TBoxKind::Warning, kAskReload) == TAnswer::No) {
        return;
    }
    if (dialogs_.Ask(TBoxKind::Plain, kAskLoad) == TAnswer::No) {
        return;
    }
    if (!document_.BaseFileExists()) {
        dialogs_.Notify(TBoxKind::Error, kFileNotFound);
        return;
    }
    if (!document_.BeginOpen()) {
        return;
    }
    bool loaded = false;
    try {
        loaded = LoadRegister();
    } catch (...) {
        document_.OpenStopped();
        throw;
    }
    if (!loaded) {
        document_.OpenStopped();
        return;  // stopped by the user: the register, the status bar and the table as they were
    }
    layout_.panels[0]->setText(kLoaded);
    ShowCount();
    dialogs_.Notify(TBoxKind::Plain, kFileAdded);
    for (QAction* action :
         {layout_.addAction, layout_.editAction, layout_.deleteAction, layout_.showAction,
          layout_.showAllAction, layout_.searchAction, layout_.sortAction}) {
        action->setEnabled(true);
    }
    document_.Recover();
    announcer_->Announce(Confirmations::Loaded(EntryCount()));
}

// The table keeps showing the current register while the new one is read, and is cleared
// when the Open ends, unless the user stopped it.
bool TMainWindow::LoadRegister() {
    std::optional<TOpenedRegister> opened;
    try {
        TProgressBox progress(this, kLoading);
        opened = progress.RunFor(document_.OpenWork());
    } catch (...) {
        layout_.model->ShowTitleOnly();
        throw;
    }
    if (opened) {
        layout_.model->ShowTitleOnly();
        document_.Install(std::move(*opened));
    }
    return opened.has_value();
}

void TMainWindow::ActionSaveExecute() {
    if (!document_.BeginSave()) {
        return;
    }
    TProgressBox progress(this, kSaving);
    std::optional<TSavedFiles> saved = progress.RunFor(document_.SaveWork());
    if (!saved) {
        return;  // stopped by the user: both files as they were, the data still unsaved
    }
    document_.SaveCompleted(std::move(*saved));
    announcer_->Announce(Confirmations::Saved(EntryCount()));
}

void TMainWindow::ExitClick() {
    close();
}

void TMainWindow::ActionAddExecute() {
    OpenToolWindow(addWindow_);
}

void TMainWindow::ActionEditExecute() {
    OpenToolWindow(editWindow_);
}

void TMainWindow::ActionDeleteExecute() {
    const QString typed = dialogs_.InputBox(kDeleteCaption, kNumberPrompt);
    if (!typed.isEmpty()) {
        const std::int32_t n = TypedRecordNumber(typed);
        if (n > EntryCount() || n <= 0) {
            dialogs_.Notify(TBoxKind::Plain, NotFoundText());
        } else {
            if (dialogs_.Ask(TBoxKind::Plain, kAskDelete + typed + u'?') == TAnswer::Yes) {
                document_.Apply(TChange::Delete(n));
            } else {
                // Deliberately so: after a No, too, the command refills the table and marks
                // the data unsaved, as it always has.
                ShowAllEntries();
                document_.MarkUnsaved();
            }
        }
    }
    ShowCount();
}

void TMainWindow::ActionShowExecute() {
    const QString typed = dialogs_.InputBox(kShowCaption, kNumberPrompt);
    if (typed.isEmpty()) {
        return;
    }
    const std::int32_t n = TypedRecordNumber(typed);
    if (n > EntryCount() || n <= 0) {
        dialogs_.Notify(TBoxKind::Plain, NotFoundText());
        return;
    }
    layout_.model->ShowEntries({n - 1});
    announcer_->Announce(Confirmations::Shown(n));
}

void TMainWindow::ActionShowAllExecute() {
    ShowAllEntries();
    announcer_->Announce(Confirmations::ShownAll(EntryCount()));
}

void TMainWindow::ActionSearchExecute() {
    OpenToolWindow(searchWindow_);
}

void TMainWindow::ActionSortExecute() {
    OpenToolWindow(sortWindow_);
}

bool TMainWindow::MayLeave() {
    return document_.Saved() || dialogs_.Ask(TBoxKind::Warning, kAskLeave) != TAnswer::No;
}

void TMainWindow::closeEvent(QCloseEvent* event) {
    // Inert while a tool window is open, like every other way into this window.
    bool mayClose = isEnabled();
    if (mayClose) {
        RunCommand(dialogs_, [this, &mayClose] { mayClose = MayLeave(); });
    }
    if (!mayClose) {
        event->ignore();
        return;
    }
    RunCommand(dialogs_, [this] { document_.Leave(); });
    for (TToolWindow* window : {addWindow_, editWindow_, searchWindow_, sortWindow_}) {
        if (window) {
            window->hide();
        }
    }
    event->accept();
}

// ---- what the tool windows use

void TMainWindow::ShowAllEntries() {
    layout_.model->ShowAllEntries();
}

// A search lists its matches here; finding nothing, it says so in a box of its own.
void TMainWindow::ShowRows(std::vector<std::int32_t> indices) {
    const auto found = static_cast<std::int32_t>(indices.size());
    layout_.model->ShowEntries(std::move(indices));
    if (found > 0) {
        announcer_->Announce(Confirmations::Found(found));
    }
}

void TMainWindow::ShowCount() {
    layout_.panels[1]->setText(kEntriesPrefix + QString::number(EntryCount()));
}

void TMainWindow::EntriesChanged(const TEntriesChanged& what) {
    ShowCount();
    if (what.change) {
        ShowAllEntries();
        announcer_->Announce(Confirmations::Changed(*what.change, EntryCount()));
    }
}

void TMainWindow::SavedChanged(bool saved) {
    layout_.saveAction->setEnabled(!saved);
}

void TMainWindow::ProtectionChanged(bool protectedAgainstCrash) {
    layout_.ShowNote(protectedAgainstCrash ? QString() : kUnprotected);
}

// The window takes the keyboard back from the tool window that closed, also where no window
// manager would give it.
void TMainWindow::SetMainEnabled(bool enabled) {
    setEnabled(enabled);
    if (enabled) {
        ReturnFocus();
        if (isVisible()) {
            activateWindow();
        }
    }
}

QString TMainWindow::PanelText(int panel) const {
    return layout_.panels.at(static_cast<std::size_t>(panel))->text();
}

// ---- helpers

void TMainWindow::RunGuarded(const std::function<void()>& handler) {
    // A shortcut can reach a disabled window through the tool window's keys; it must not act.
    if (!isEnabled()) {
        return;
    }
    RunCommand(dialogs_, handler);
}

void TMainWindow::OpenToolWindow(TToolWindow* window) {
    if (!window) {
        return;
    }
    KeepFocus();
    window->OpenTool();
    SetMainEnabled(false);
}

// Disabling the window takes the focus from its control; without this the user would come
// back to the first toolbar button and lose their place.
void TMainWindow::KeepFocus() {
    focusBeforeTool_ = focusWidget();
    const QModelIndex cell = layout_.table->currentIndex();
    cellBeforeTool_ = {cell.column(), cell.row()};
}

// The table gets its current cell back too, while it still has that row: a refresh after
// Add, Edit or Sort forgets it.
void TMainWindow::ReturnFocus() {
    QWidget* control = focusBeforeTool_;
    focusBeforeTool_.clear();
    if (!control || !control->isEnabled() || !control->isVisibleTo(this)) {
        return;
    }
    if (control == layout_.table && !layout_.table->currentIndex().isValid()) {
        const QModelIndex cell = layout_.model->index(cellBeforeTool_.y(), cellBeforeTool_.x());
        if (cell.isValid()) {
            layout_.table->setCurrentIndex(cell);
        }
    }
    control->setFocus(Qt::OtherFocusReason);
}

std::int32_t TMainWindow::EntryCount() const {
    return document_.Count();
}

QString TMainWindow::NotFoundText() const {
    return QStringLiteral("Запись не найдена!\n\nВсего ") + QString::number(EntryCount()) +
           QStringLiteral(" записей");
}
