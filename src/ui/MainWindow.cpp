#include "ui/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <utility>

#include "files/Files.h"
#include "files/Replacement.h"
#include "registry/Change.h"
#include "ui/AppState.h"
#include "ui/Clock.h"
#include "ui/CommandBoundary.h"
#include "ui/CurtableModel.h"
#include "ui/Dialogs.h"
#include "ui/EnterPressesButton.h"
#include "ui/JournalKeeper.h"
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
const QString kAskLoadBesideAnotherCopy = QStringLiteral(
    "Файл данных baza.txt уже открыт другой копией программы. Несохранённые изменения каждой "
    "копии принадлежат только ей и в другой копии не видны.\n\nВсё равно загрузить?");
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

}  // namespace

TMainWindow::TMainWindow(TAppState& state, TDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      state_(state),
      dialogs_(dialogs),
      layout_(*this, state.AutoBase),
      journal_(std::make_unique<TJournalKeeper>(dialogs, kBaseFileName)) {
    setObjectName(QStringLiteral("Form1"));
    ConnectCommands();
    TEnterPressesButton::InstallOn(this);
    FormCreate();
}

TMainWindow::~TMainWindow() = default;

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
}

// ---- handlers

void TMainWindow::FormCreate() {
    clock_ = new TClock(this);
    connect(clock_, &TClock::Tick, this, &TMainWindow::ShowTime);
    clock_->Start();
    layout_.panels[0]->setText(kNotLoaded);
    layout_.panels[1]->setText(kEntriesPrefix + QString::number(0));
    layout_.model->ShowTitleOnly();
    state_.BaseFile.name = kBaseFileName;
    state_.Loaded = false;
    state_.Saved = true;
}

// Runs at the start of each second; the panel is repainted only when its text changes.
void TMainWindow::ShowTime(const QString& time) {
    if (layout_.panels[3]->text() != time) {
        layout_.panels[3]->setText(time);
    }
}

void TMainWindow::ActionOpenExecute() {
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
    layout_.panels[0]->setText(kLoaded);
    ShowCount();
    dialogs_.Notify(TBoxKind::Plain, kFileAdded);
    state_.Loaded = true;
    for (QAction* action :
         {layout_.addAction, layout_.editAction, layout_.deleteAction, layout_.showAction,
          layout_.showAllAction, layout_.searchAction, layout_.sortAction}) {
        action->setEnabled(true);
    }
    RemoveSaveLeftovers();
    const bool restored = journal_->Opened(state_.BaseFile, *state_.AutoBase);
    ShowJournalState();
    if (restored) {
        ShowCount();
        MarkChanged();
    }
}

// What a Save that a crash or a power cut interrupted left beside the files: the register
// has just been read whole, and the journal holds whatever was not saved. Another copy that
// has the register loaded may be saving it right now, so only the lock's holder tidies up.
void TMainWindow::RemoveSaveLeftovers() {
    if (state_.RegisterLock.Held()) {
        TReplacement::RemoveLeftover(state_.BaseFile.name);
        TReplacement::RemoveLeftover(kTypeFileName);
    }
}

// The table keeps showing the current register while the new one is read, and is cleared
// when the Open ends, unless the user stopped it.
bool TMainWindow::LoadRegister() {
    std::unique_ptr<Torvel> loaded;
    TProgressBox progress(this, kLoading);
    bool done = false;
    try {
        done = progress.Run([this, &loaded](TProgress& report) {
            OpenBaseFiles(state_.BaseFile, state_.TypeFile, loaded, &report);
        });
    } catch (...) {
        layout_.model->ShowTitleOnly();
        throw;
    }
    if (done) {
        layout_.model->ShowTitleOnly();
        released_.Release(std::exchange(state_.AutoBase, std::move(loaded)));
    }
    return done;
}

// With no register loaded there is nothing to warn another copy of.
void TMainWindow::ReleaseLockUnlessLoaded() {
    if (!state_.Loaded) {
        state_.RegisterLock.Release();
    }
}

void TMainWindow::ActionSaveExecute() {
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
    layout_.saveAction->setEnabled(false);
    state_.Saved = true;
    journal_->Saved(state_.BaseFile);
    ShowJournalState();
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
                const TChange change = TChange::Delete(n);
                Record(change);
                ApplyChange(*state_.AutoBase, change);
            }
            ShowAllEntries();
            MarkChanged();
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
}

void TMainWindow::ActionShowAllExecute() {
    ShowAllEntries();
}

void TMainWindow::ActionSearchExecute() {
    OpenToolWindow(searchWindow_);
}

void TMainWindow::ActionSortExecute() {
    OpenToolWindow(sortWindow_);
}

bool TMainWindow::MayLeave() {
    return state_.Saved || dialogs_.Ask(TBoxKind::Warning, kAskLeave) != TAnswer::No;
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
    RunCommand(dialogs_, [this] { journal_->Leaving(); });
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

void TMainWindow::ShowRows(std::vector<std::int32_t> indices) {
    layout_.model->ShowEntries(std::move(indices));
}

void TMainWindow::ShowCount() {
    layout_.panels[1]->setText(kEntriesPrefix + QString::number(EntryCount()));
}

bool TMainWindow::RecordChange(const TChange& change) {
    return RunCommand(dialogs_, [this, &change] { Record(change); });
}

void TMainWindow::Record(const TChange& change) {
    try {
        journal_->Record(change);
    } catch (...) {
        ShowJournalState();
        throw;
    }
    ShowJournalState();
}

void TMainWindow::ShowJournalState() {
    layout_.ShowNote(journal_->UnprotectedStatus());
}

void TMainWindow::MarkChanged() {
    state_.Saved = false;
    layout_.saveAction->setEnabled(true);
}

void TMainWindow::SetMainEnabled(bool enabled) {
    setEnabled(enabled);
    if (enabled) {
        ReturnFocus();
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
    return state_.AutoBase ? state_.AutoBase->Count() : 0;
}

QString TMainWindow::NotFoundText() const {
    return QStringLiteral("Запись не найдена!\n\nВсего ") + QString::number(EntryCount()) +
           QStringLiteral(" записей");
}
