#include "ui/main/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSocketNotifier>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <exception>
#include <future>
#include <utility>

#include "document/RegisterDocument.h"
#include "files/Backups.h"
#include "files/RegisterStore.h"
#include "os/InOutError.h"
#include "registry/AutoArray.h"
#include "registry/Change.h"
#include "registry/PlateRepeats.h"
#include "server/PgConnection.h"
#include "ui/common/AppTitle.h"
#include "ui/common/CommandBoundary.h"
#include "ui/common/Cp1251.h"
#include "ui/dialogs/Dialogs.h"
#include "ui/dialogs/ProgressBox.h"
#include "ui/export/ExportCommands.h"
#include "ui/export/ExportTexts.h"
#include "ui/import/ListImport.h"
#include "ui/main/Clock.h"
#include "ui/main/CommandState.h"
#include "ui/main/DocumentArea.h"
#include "ui/main/EntryKeys.h"
#include "ui/main/RecentFolders.h"
#include "ui/main/UndoText.h"
#include "ui/main/ViewCommands.h"
#include "ui/speech/Announcer.h"
#include "ui/speech/Confirmations.h"
#include "ui/speech/EnterPressesButton.h"
#include "ui/summary/SummaryWindow.h"
#include "ui/table/CurtableModel.h"
#include "ui/table/FindBar.h"
#include "ui/table/TableColumns.h"
#include "ui/tools/EditWindow.h"
#include "ui/tools/HistoryWindow.h"
#include "ui/tools/RecordNumber.h"
#include "ui/tools/ToolWindow.h"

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
const QString kAskDeleteEntry = QStringLiteral("Удалить запись %1: %2 %3, %4 %5?");
const QString kShowCaption = QStringLiteral("Вывод записи");
const QString kDeleteCaption = QStringLiteral("Удалить запись");
const QString kNumberPrompt = QStringLiteral("Введите номер записи");
const QString kUnprotected = QStringLiteral("Изменения не защищены от сбоя");
const QString kChooseFolder = QStringLiteral("Папка с файлом данных baza.txt");
const QString kFolderGone = QStringLiteral("Папка не найдена:\n%1\n\nОна убрана из списка.");
const QString kFolderUnavailable = QStringLiteral("Папка недоступна");
const QString kNoRecentFolders = QStringLiteral("Список пуст");
const QString kNoBackups = QStringLiteral("Резервных копий файла данных нет.");
const QString kChooseEntryForHistory =
    QStringLiteral("Выберите в таблице запись, историю которой нужно показать.");
const QString kRestoreCaption = QStringLiteral("Восстановить из копии");
const QString kAddFromFileCaption = QStringLiteral("Добавить из файла");
const QString kRestorePrompt = QStringLiteral("Копия файла данных baza.txt:");
const QString kBackupItem = QStringLiteral("%1 %2 — записей: %3");
// Giving up unsaved data for anything but leaving, the question says what comes instead.
const QString kUnsaved = QStringLiteral("Имеются не сохраненные данные!\n\n\r");
const QString kLost = QStringLiteral(" Не сохраненные данные будут потеряны.");
const QString kAskOpenFolder = kUnsaved + QStringLiteral("Открыть другую папку?") + kLost;
const QString kAskOpenRecent = kUnsaved + QStringLiteral("Открыть папку %1?") + kLost;
const QString kAskConnect = kUnsaved + QStringLiteral("Подключиться к серверу?") + kLost;
const QString kAskReplaceUnsaved = kUnsaved + QStringLiteral("Заменить их данными копии от %1 %2?");
const QString kRestored = QStringLiteral(
    "Данные восстановлены из копии от %1 %2.\n\nФайл данных baza.txt заменяется ими только "
    "при сохранении.");
const QString kBackupNotKept = QStringLiteral("Резервная копия не сохранена: %1");
const QString kServerLoaded = QStringLiteral("Загружен общий регистр сервера");
const QString kPasswordPrompt = QStringLiteral("Пароль пользователя для сервера:");
const QString kCopyFolderCaption = QStringLiteral("Папка для копии общего регистра");
const QString kCopySaved =
    QStringLiteral("Копия общего регистра сохранена в папку:\n%1\n\nЗаписей: %2");
const QString kUploadFolderCaption = QStringLiteral("Папка с файлом данных baza.txt для сервера");
const QString kUploaded = QStringLiteral("Регистр папки загружен на сервер.\n\nЗаписей: %1");
const QString kServerLost = QStringLiteral("Нет связи с сервером");
// The inspector's questions read the whole register on a worker; the window stands still
// at most this long before it paints and ticks again.
constexpr std::chrono::milliseconds kStillAtMost(50);
const QString kFindingRepeats = QStringLiteral("Поиск повторов номеров…");
const QString kRepeatsFound = QStringLiteral("Повторы номеров: групп — %1, записей — %2");
const QString kNoRepeats = QStringLiteral("Повторов номеров нет");
const QString kServerChanged = QStringLiteral("Сервер сменился: регистр загружен заново");
// Other users' changes wait while a command runs; they are looked for again this often, and
// a lost server is tried again this often.
constexpr int kServerNewsRetryMs = 200;
constexpr int kServerRetryMs = 2000;
constexpr int kServerLookMs = 100;

TShownRows NothingShown() {
    return TShownRows::Entries({}, ExportTexts::kNothingShown.toStdString());
}

QString FolderName(const std::string& folder) {
    return QFile::decodeName(QByteArray::fromStdString(folder));
}

// "ДД.ММ.ГГГГ" from a copy's "YYYY-MM-DD".
QString BackupDate(const TBackup& backup) {
    const QString date = QString::fromStdString(backup.date);
    return date.mid(8, 2) + u'.' + date.mid(5, 2) + u'.' + date.left(4);
}
}  // namespace

TMainWindow::TMainWindow(TRegisterDocument& document, TDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      document_(document),
      dialogs_(dialogs),
      layout_(*this, document.RegisterPointer()),
      announcer_(new TAnnouncer(this)),
      startFolder_(QDir::current().canonicalPath()) {
    setObjectName(QStringLiteral("Form1"));
    document_.SetObserver(this);
    serverWait_ = std::make_unique<TServerWaitBox>(this);
    document_.SetServerWait(serverWait_.get());
    findBar_ = new TFindBar(
        *layout_.table, *layout_.model, document,
        [this](const std::exception_ptr& error) {
            RunCommand(dialogs_, [&error] { std::rethrow_exception(error); });
        },
        *announcer_);
    layout_.documentArea->SetBottomBar(findBar_);
    view_ = std::make_unique<TViewCommands>(*this, layout_, *announcer_);
    ConnectCommands();
    ConnectEntryKeys();
    TEnterPressesButton::InstallOn(this);
    FormCreate();
}

TMainWindow::~TMainWindow() {
    document_.SetObserver(nullptr);
    document_.SetServerWait(nullptr);
}

void TMainWindow::SetToolWindows(TToolWindow* add, TToolWindow* edit, TToolWindow* search,
                                 TToolWindow* sort) {
    addWindow_ = add;
    editWindow_ = edit;
    searchWindow_ = search;
    sortWindow_ = sort;
}

void TMainWindow::ShowCentred() {
    view_->Show();
    layout_.toolButtons.front()->setFocus();
    // Showing clears it; a keyboard user sees where the focus is before the first Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

namespace {

bool Always(const TCommandState&) {
    return true;
}
bool Unsaved(const TCommandState& state) {
    return !state.saved;
}
bool Loaded(const TCommandState& state) {
    return state.loaded;
}
// A server's reader is offered no command that changes the register.
bool LoadedToChange(const TCommandState& state) {
    return state.loaded && state.can.Has(TStoreCan::Change);
}
bool LoadedWithCopies(const TCommandState& state) {
    return state.loaded && state.can.Has(TStoreCan::KeepCopies);
}
bool LoadedToAddLists(const TCommandState& state) {
    return LoadedToChange(state) && state.can.Has(TStoreCan::AddLists);
}
bool LoadedWithHistory(const TCommandState& state) {
    return state.loaded && state.can.Has(TStoreCan::History);
}
bool LoadedToCopyOut(const TCommandState& state) {
    return state.loaded && state.can.Has(TStoreCan::CopyOut);
}
// A folder's register goes up into an empty shared one, loaded or not.
bool MayUpload(const TCommandState& state) {
    return state.can.Has(TStoreCan::Upload);
}
bool MayUndo(const TCommandState& state) {
    return state.mayUndo;
}
bool MayRedo(const TCommandState& state) {
    return state.mayRedo;
}

}  // namespace

// Print, export and the summary work on what the table shows, the bar's result included;
// every other command that fills the table closes the bar first.
std::span<const TMainWindow::TCommand> TMainWindow::Commands() {
    using W = TMainWindow;
    using L = TMainWindowLayout;
    static const TCommand commands[] = {
        {&L::openAction, &W::ActionOpenExecute, Always, false},
        {&L::saveAction, &W::ActionSaveExecute, Unsaved, true},
        {&L::addAction, &W::ActionAddExecute, LoadedToChange, false},
        {&L::editAction, &W::ActionEditExecute, LoadedToChange, false},
        {&L::deleteAction, &W::ActionDeleteExecute, LoadedToChange, false},
        {&L::showAction, &W::ActionShowExecute, Loaded, false},
        {&L::showAllAction, &W::ActionShowAllExecute, Loaded, false},
        {&L::searchAction, &W::ActionSearchExecute, Loaded, false},
        {&L::sortAction, &W::ActionSortExecute, LoadedToChange, false},
        {&L::printAction, &W::ActionPrintExecute, Loaded, true},
        {&L::exportPdfAction, &W::ActionExportPdfExecute, Loaded, true},
        {&L::exportAction, &W::ActionExportExecute, Loaded, true},
        {&L::findAction, &W::ActionFindExecute, Loaded, true},
        {&L::summaryAction, &W::ActionSummaryExecute, Loaded, true},
        {&L::plateRepeatsAction, &W::ActionPlateRepeatsExecute, Loaded, false},
        {&L::undoAction, &W::ActionUndoExecute, MayUndo, false},
        {&L::redoAction, &W::ActionRedoExecute, MayRedo, false},
        {&L::historyAction, &W::ActionHistoryExecute, LoadedWithHistory, true},
        {&L::exitItem, &W::ExitClick, Always, true},
        {&L::openFolderAction, &W::ActionOpenFolderExecute, Always, false},
        {&L::restoreAction, &W::ActionRestoreBackupExecute, LoadedWithCopies, false},
        {&L::addFromFileAction, &W::ActionAddFromFileExecute, LoadedToAddLists, false},
        {&L::connectAction, &W::ActionConnectServerExecute, Always, false},
        {&L::copyToFolderAction, &W::ActionCopyToFolderExecute, LoadedToCopyOut, true},
        {&L::uploadAction, &W::ActionUploadFolderExecute, MayUpload, false},
        {&L::widerAction, &W::ActionWiderColumnExecute, Always, true},
        {&L::narrowerAction, &W::ActionNarrowerColumnExecute, Always, true},
        {&L::originalViewAction, &W::ActionOriginalViewExecute, Always, true},
    };
    return commands;
}

// Every command runs through the command boundary, and only while the window is enabled.
// A command that fills the table closes the find bar first, so the table never shows a
// filter that no longer applies; the bar's finds never read a register that changes.
void TMainWindow::ConnectCommands() {
    for (const TCommand& command : Commands()) {
        connect(layout_.*command.action, &QAction::triggered, this, [this, &command] {
            RunGuarded([this, &command] {
                if (!command.keepsFindBar) {
                    findBar_->Close();
                }
                (this->*command.handler)();
            });
            // The command may have connected anew, or have run while news came in.
            WatchServer();
            TakeServerNews();
        });
    }
    connect(layout_.recentMenu, &QMenu::aboutToShow, this, &TMainWindow::ListRecentFolders);
    connect(layout_.menuKey, &QAction::triggered, this,
            [this] { RunGuarded([this] { OpenFirstMenu(); }); });
}

void TMainWindow::UpdateCommands(const TCommandState& state) {
    for (const TCommand& command : Commands()) {
        (layout_.*command.action)->setEnabled(command.enabledWhen(state));
    }
    // The access keys of "&Отменить" and "Повто&рить" stay with the changing texts.
    layout_.undoAction->setText(UndoText(document_.NextUndo()).insert(0, u'&'));
    layout_.redoAction->setText(RedoText(document_.NextRedo()).insert(5, u'&'));
    layout_.ShowHistoryHint(state.can.Has(TStoreCan::History));
}

void TMainWindow::UpdateCommands() {
    UpdateCommands(CommandStateOf(document_));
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
    SetShownRows(NothingShown());
    ShowCaption();
    UpdateCommands();
    if (!document_.Folder().empty()) {
        TRecentFolders::Add(FolderName(document_.Folder()));
    }
}

// Runs at the start of each second; the panel is repainted only when its text changes.
void TMainWindow::ShowTime(const QString& time) {
    if (layout_.panels[3]->text() != time) {
        layout_.panels[3]->setText(time);
    }
}

// A register that is not kept in files (a server's) is loaded as it is now, without the
// questions about the file.
void TMainWindow::ActionOpenExecute() {
    const bool inFiles = document_.Can(TStoreCan::Save);
    if (inFiles && document_.Loaded() &&
        dialogs_.Ask(TBoxKind::Warning, kAskReload) == TAnswer::No) {
        return;
    }
    if (inFiles && dialogs_.Ask(TBoxKind::Plain, kAskLoad) == TAnswer::No) {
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
    layout_.panels[0]->setText(inFiles ? kLoaded : kServerLoaded);
    ShowCount();
    if (inFiles) {
        dialogs_.Notify(TBoxKind::Plain, kFileAdded);
    }
    // The commands of a loaded register, also where the recovery's questions fail.
    UpdateCommands();
    document_.Recover();
    announcer_->Announce(Confirmations::Loaded(EntryCount()));
}

// The table keeps showing the current register while the new one is read, and is cleared
// when the Open ends, unless the user stopped it.
bool TMainWindow::LoadRegister() {
    std::optional<TOpenedRegister> opened;
    try {
        // A server others change too may be slow or far away: the window goes on painting
        // after a moment.
        const bool remote = document_.Can(TStoreCan::News);
        TProgressBox progress(this, kLoading,
                              remote ? TServerWaitBox::kBoxDelay : TProgressBox::kDelay,
                              remote ? std::optional(TServerWaitBox::kMoment) : std::nullopt);
        opened = progress.RunFor(document_.OpenWork());
    } catch (...) {
        SetShownRows(NothingShown());
        throw;
    }
    if (opened) {
        SetShownRows(NothingShown());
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
    const std::string backupProblem = saved->backupProblem;
    document_.SaveCompleted(std::move(*saved));
    ShowSaveNote(backupProblem);
    announcer_->Announce(Confirmations::Saved(EntryCount()));
}

// A copy that could not be kept is told once, beside the data it did not keep.
void TMainWindow::ShowSaveNote(const std::string& backupProblem) {
    if (!backupProblem.empty()) {
        layout_.ShowNote(kBackupNotKept.arg(QString::fromLocal8Bit(backupProblem)));
    } else {
        layout_.ShowNote(document_.Protected() ? QString() : kUnprotected);
    }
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
    SetShownRows(TShownRows::Entries({n - 1}, ExportTexts::kOneEntry.arg(n).toStdString()));
    announcer_->Announce(Confirmations::Shown(n));
}

void TMainWindow::ActionShowAllExecute() {
    ShowAllEntries();
    announcer_->Announce(Confirmations::ShownAll(EntryCount()));
}

void TMainWindow::ActionPrintExecute() {
    TExportCommands(*this, document_, dialogs_, ShownNow(), *announcer_).Print();
}

void TMainWindow::ActionExportPdfExecute() {
    TExportCommands(*this, document_, dialogs_, ShownNow(), *announcer_).ExportPdf();
}

void TMainWindow::ActionExportExecute() {
    TExportCommands(*this, document_, dialogs_, ShownNow(), *announcer_).Export();
}

// While the find bar is open, the table shows its result rather than what the last command
// put there.
const TShownRows& TMainWindow::ShownNow() {
    if (findBar_->IsOpen()) {
        findShown_ = TShownRows::Entries(layout_.model->ShownEntries(),
                                         findBar_->Description().toStdString());
        return findShown_;
    }
    return shown_;
}

void TMainWindow::ActionSearchExecute() {
    OpenToolWindow(searchWindow_);
}

void TMainWindow::ActionSortExecute() {
    OpenToolWindow(sortWindow_);
}

void TMainWindow::ActionFindExecute() {
    findBar_->Open();
}

// Of what the table shows as it shows it now; a value chosen there fills the table with its
// entries, which closes the find bar as every command that fills the table does.
void TMainWindow::ActionSummaryExecute() {
    const TShownRows shown = ShownNow();
    bool showed = false;
    TSummaryWindow summary(
        *this, document_, shown, dialogs_,
        [this, &showed](std::vector<std::int32_t> entries, const QString& description) {
            findBar_->Close();
            ShowRows(std::move(entries), description);
            showed = true;
        });
    KeepFocus();
    summary.exec();
    if (showed) {
        focusBeforeTool_ = layout_.table;
    }
    ReturnFocus();
}

// The groups one after another, each in register order; the box says how many there are.
void TMainWindow::ActionPlateRepeatsExecute() {
    const Torvel& registry = *document_.Register();
    TProgressBox progress(this, kFindingRepeats, TProgressBox::kDelay, kStillAtMost);
    std::optional<TPlateRepeats> repeats = progress.RunFor<TPlateRepeats>(
        [&registry, lease = document_.ReadLease()](TProgress& report) {
            return FindPlateRepeats(registry, [&report](std::uint64_t done, std::uint64_t total) {
                report.Report(done, total);
            });
        });
    if (!repeats) {
        return;  // stopped: the table as it was
    }
    const auto entries = static_cast<std::int32_t>(repeats->entries.size());
    const QString counts =
        entries == 0 ? kNoRepeats : kRepeatsFound.arg(repeats->Groups()).arg(entries);
    SetShownRows(TShownRows::Entries(std::move(repeats->entries), counts.toStdString()));
    dialogs_.Notify(TBoxKind::Plain, counts);
}

void TMainWindow::ActionUndoExecute() {
    document_.Undo();
}

void TMainWindow::ActionRedoExecute() {
    document_.Redo();
}

bool TMainWindow::MayLeave() {
    return document_.Saved() || dialogs_.Ask(TBoxKind::Warning, kAskLeave) != TAnswer::No;
}

// ---- other registers, and earlier copies of this one

// Only a plain Yes gives up the unsaved data for another register.
void TMainWindow::ActionOpenFolderExecute() {
    if (!document_.Saved() && dialogs_.Ask(TBoxKind::Warning, kAskOpenFolder) != TAnswer::Yes) {
        return;
    }
    const QString start =
        document_.Folder().empty() ? startFolder_ : FolderName(document_.Folder());
    const QString folder = dialogs_.ChooseFolder(kChooseFolder, start);
    if (!folder.isEmpty()) {
        SwitchToFolder(folder);
    }
}

void TMainWindow::ListRecentFolders() {
    layout_.recentMenu->clear();
    const QStringList folders = TRecentFolders::Folders();
    if (folders.isEmpty()) {
        layout_.recentMenu->addAction(kNoRecentFolders)->setEnabled(false);
    }
    for (const QString& folder : folders) {
        QAction* item = layout_.recentMenu->addAction(folder);
        if (!QFileInfo(folder).isDir()) {
            // Still chosen, so that the user learns what became of it and it leaves the list.
            item->setText(folder + QStringLiteral(" — ") + kFolderUnavailable);
            QFont font = item->font();
            font.setItalic(true);
            item->setFont(font);
        }
        connect(item, &QAction::triggered, this,
                [this, folder] { RunGuarded([this, folder] { OpenRecentFolder(folder); }); });
    }
}

void TMainWindow::OpenRecentFolder(const QString& folder) {
    if (!QFileInfo(folder).isDir()) {
        TRecentFolders::Remove(folder);
        dialogs_.Notify(TBoxKind::Error, kFolderGone.arg(folder));
        return;
    }
    if (!document_.Saved() &&
        dialogs_.Ask(TBoxKind::Warning, kAskOpenRecent.arg(folder)) != TAnswer::Yes) {
        return;
    }
    SwitchToFolder(folder);
}

// The window as after start-up, on the register of another folder.
void TMainWindow::SwitchToFolder(const QString& folder) {
    const QString absolute = QFileInfo(folder).absoluteFilePath();
    const QString leaving =
        document_.Folder().empty() ? startFolder_ : FolderName(document_.Folder());
    SetShownRows(NothingShown());
    document_.SwitchFolder(QFile::encodeName(absolute).toStdString());
    ShowNothingLoaded();
    TRecentFolders::Add(leaving);
    TRecentFolders::Add(absolute);
}

// As after start-up, on the register the document has now.
void TMainWindow::ShowNothingLoaded() {
    WatchServer();
    UpdateCommands();
    layout_.panels[0]->setText(kNotLoaded);
    ShowCount();
    ShowCaption();
}

// The history of the entry in the table's current row, in a window of its own; focus goes back
// where it was when it closes.
void TMainWindow::ActionHistoryExecute() {
    const std::int32_t entry = layout_.model->EntryOfRow(layout_.table->currentIndex().row());
    if (entry < 0) {
        dialogs_.Notify(TBoxKind::Plain, kChooseEntryForHistory);
        return;
    }
    auto* window = new THistoryWindow(entry + 1, document_.EntryHistory(entry), dialogs_, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<QWidget> before = QApplication::focusWidget();
    connect(window, &QDialog::finished, this, [this, before] {
        (before ? before.data() : static_cast<QWidget*>(layout_.table))->setFocus();
    });
    window->open();
}

// A folder by its name, unless it is the folder the program started in; a server by its
// database.
void TMainWindow::ShowCaption() {
    const QString name = std::visit(
        TOverloaded{
            [this](const TFolderPlace& place) {
                const QFileInfo folder(FolderName(place.folder));
                const bool atStart =
                    place.folder.empty() || folder.canonicalFilePath() == startFolder_;
                return atStart
                           ? QString()
                           : (folder.fileName().isEmpty() ? folder.filePath() : folder.fileName());
            },
            [](const TServerPlace& server) { return QString::fromStdString(server.database); }},
        document_.Where());
    setWindowTitle(WindowCaption(name));
}

// ---- a register shared on a server

void TMainWindow::ActionConnectServerExecute() {
    if (!document_.Saved() && dialogs_.Ask(TBoxKind::Warning, kAskConnect) != TAnswer::Yes) {
        return;
    }
    if (dialogs_.ChooseServer(serverAddress_)) {
        ConnectToServer(ConnectionString(serverAddress_));
    }
}

// Nothing changes until the server has been reached.
void TMainWindow::ConnectToServer(const std::string& connection) {
    TSecret password;
    bool asksForPassword = false;
    serverWait_->Run([&connection, &asksForPassword] {
        asksForPassword = TPgConnection::AsksForPassword(connection);
    });
    if (asksForPassword) {
        QString typed = dialogs_.AskPassword(kPasswordPrompt);
        if (typed.isEmpty()) {
            return;
        }
        QByteArray bytes = typed.toUtf8();
        password = TSecret(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        // The typed text is given up here: nothing of it stays behind in the window's memory.
        bytes.fill('\0');
        typed.fill(QChar(0));
    }
    document_.SwitchToServer(connection, std::move(password));
    SetShownRows(NothingShown());
    ShowNothingLoaded();
}

// Byte for byte what a Save in that folder writes; the shared register is not changed.
void TMainWindow::ActionCopyToFolderExecute() {
    const QString folder = dialogs_.ChooseFolder(kCopyFolderCaption, startFolder_);
    if (folder.isEmpty()) {
        return;
    }
    TProgressBox progress(this, kSaving);
    if (progress.RunFor(document_.CopyToFolderWork(QFile::encodeName(folder).toStdString()))) {
        dialogs_.Notify(TBoxKind::Plain, kCopySaved.arg(folder).arg(EntryCount()));
    }
}

// The server refuses a register that is not empty, with its own message.
void TMainWindow::ActionUploadFolderExecute() {
    const QString folder = dialogs_.ChooseFolder(kUploadFolderCaption, startFolder_);
    if (folder.isEmpty()) {
        return;
    }
    std::optional<TOpenedRegister> read;
    {
        TProgressBox progress(this, kLoading);
        read = progress.RunFor(document_.FolderReadWork(QFile::encodeName(folder).toStdString()));
    }
    if (!read) {
        return;
    }
    document_.Upload(*read);
    layout_.panels[0]->setText(kServerLoaded);
    UpdateCommands();
    ShowAllEntries();
    ShowCount();
    dialogs_.Notify(TBoxKind::Plain, kUploaded.arg(EntryCount()));
}

// Follows the connection the document has now: none for a folder, a new one after the
// server was reached anew.
void TMainWindow::WatchServer() {
    if (!serverNewsRetry_) {
        serverNewsRetry_ = new QTimer(this);
        serverNewsRetry_->setSingleShot(true);
        connect(serverNewsRetry_, &QTimer::timeout, this, &TMainWindow::TakeServerNews);
    }
    const int socket = document_.ServerSocket();
    if (serverNews_ && serverNews_->socket() == socket) {
        return;
    }
    delete serverNews_;
    serverNews_ = nullptr;
    if (socket < 0) {
        return;
    }
    serverNews_ = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(serverNews_, &QSocketNotifier::activated, this, &TMainWindow::ServerHasNews);
}

// The socket stays readable until the news are read: quiet until then.
void TMainWindow::ServerHasNews() {
    serverNews_->setEnabled(false);
    serverNewsWaiting_ = true;
    TakeServerNews();
}

// Not while a command runs (a tool window or a box is open, an Open reads the connection):
// the entries stay what the user sees until it ends.
void TMainWindow::TakeServerNews() {
    if (!serverNewsWaiting_) {
        return;
    }
    if (!isEnabled() || commandRunning_ || QApplication::activeModalWidget() != nullptr ||
        document_.ServerBusy()) {
        serverNewsRetry_->start(kServerNewsRetryMs);
        return;
    }
    serverNewsWaiting_ = false;
    // Nobody asked for this: a lost server is a note, not a box, and is tried again once it
    // answers (a command tries at once).
    if (!std::exchange(serverAnswered_, false) && !document_.ServerAlive()) {
        layout_.ShowNote(kServerLost);
        showingServerLost_ = true;
        serverNewsWaiting_ = true;
        AwaitServer();
        return;
    }
    // The bar's scan reads the entries on a thread of its own: it stops before they change,
    // and finds again in what the server holds now.
    const bool finding = findBar_->IsOpen();
    findBar_->Close();
    try {
        document_.TakeServerNews();
        // The server answers again; a note of what it did meanwhile stays.
        if (showingServerLost_) {
            layout_.ShowNote(QString());
            showingServerLost_ = false;
        }
    } catch (const std::exception& error) {
        layout_.ShowNote(kServerLost + QStringLiteral(": ") + QString::fromUtf8(error.what()));
        showingServerLost_ = true;
        serverNewsWaiting_ = true;
        AwaitServer();
    }
    if (finding) {
        findBar_->Open();
    }
    WatchServer();
    if (serverNews_) {
        serverNews_->setEnabled(true);
    }
}

// A server that went away is asked, on a thread of its own, whether it answers again, so that
// the window stays the clerk's meanwhile; once it does, the news are taken, which connects
// anew.
void TMainWindow::AwaitServer() {
    if (!serverWatch_) {
        serverWatch_ = new QTimer(this);
        serverWatch_->setSingleShot(true);
        connect(serverWatch_, &QTimer::timeout, this, &TMainWindow::LookForServer);
    }
    serverWatch_->start(kServerRetryMs);
}

void TMainWindow::LookForServer() {
    if (!document_.Can(TStoreCan::News)) {
        return;
    }
    if (!serverAnswers_.valid()) {
        serverAnswers_ = std::async(std::launch::async, [conninfo = document_.ServerConnInfo()] {
            return TPgConnection::AnyServerAnswers(conninfo);
        });
    }
    if (serverAnswers_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        serverWatch_->start(kServerLookMs);
    } else if (serverAnswers_.get()) {
        serverAnswered_ = true;
        TakeServerNews();
    } else {
        serverWatch_->start(kServerRetryMs);
    }
}

// Another office's list appended to the register as one change, once its preview is confirmed.
void TMainWindow::ActionAddFromFileExecute() {
    const QString start =
        document_.Folder().empty() ? startFolder_ : FolderName(document_.Folder());
    const QString path = dialogs_.ChooseOpenFile(kAddFromFileCaption, start, ListFileKinds());
    if (path.isEmpty()) {
        return;
    }
    std::optional<TPreparedAppend> append = AskListToAppend(this, dialogs_, document_, path);
    if (append) {
        document_.ApplyAppend(std::move(*append));
    }
}

// The chosen copy becomes the data in memory, unsaved; "baza.txt" waits for the next Save.
void TMainWindow::ActionRestoreBackupExecute() {
    const std::vector<TBackup> backups = document_.Backups();
    if (backups.empty()) {
        dialogs_.Notify(TBoxKind::Plain, kNoBackups);
        return;
    }
    QStringList items;
    for (const TBackup& backup : backups) {
        items << kBackupItem.arg(BackupDate(backup), QString::fromStdString(backup.time))
                     .arg(backup.entries);
    }
    const int chosen = dialogs_.ChooseItem(kRestoreCaption, kRestorePrompt, items);
    if (chosen < 0 || chosen >= static_cast<int>(backups.size())) {
        return;
    }
    const TBackup& backup = backups[static_cast<std::size_t>(chosen)];
    if (!document_.Saved() &&
        dialogs_.Ask(TBoxKind::Warning,
                     kAskReplaceUnsaved.arg(BackupDate(backup),
                                            QString::fromStdString(backup.time))) != TAnswer::Yes) {
        return;
    }
    std::optional<TOpenedRegister> restored;
    {
        TProgressBox progress(this, kLoading);
        restored = progress.RunFor(document_.RestoreWork(backup));
    }
    if (!restored) {
        return;
    }
    SetShownRows(NothingShown());
    document_.InstallRestored(std::move(*restored));
    ShowAllEntries();
    ShowCount();
    dialogs_.Notify(TBoxKind::Plain,
                    kRestored.arg(BackupDate(backup), QString::fromStdString(backup.time)));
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
    view_->Store();
    for (TToolWindow* window : {addWindow_, editWindow_, searchWindow_, sortWindow_}) {
        if (window) {
            window->hide();
        }
    }
    event->accept();
}

// ---- what the tool windows use

void TMainWindow::ShowAllEntries() {
    SetShownRows(TShownRows::AllEntries(ExportTexts::kAllEntries.toStdString()));
}

// A search lists its matches here; finding nothing, it says so in a box of its own.
void TMainWindow::ShowRows(std::vector<std::int32_t> indices, const QString& description) {
    const auto found = static_cast<std::int32_t>(indices.size());
    SetShownRows(TShownRows::Entries(std::move(indices), description.toStdString()));
    if (found > 0) {
        announcer_->Announce(Confirmations::Found(found));
    }
}

void TMainWindow::SetShownRows(TShownRows shown) {
    shown_ = std::move(shown);
    if (shown_.ShowsAll()) {
        layout_.model->ShowAllEntries();
    } else {
        layout_.model->ShowEntries(shown_.Indices());
    }
}

void TMainWindow::ShowCount() {
    layout_.panels[1]->setText(kEntriesPrefix + QString::number(EntryCount()));
    layout_.columns->FitNumbers();
}

void TMainWindow::EntriesChanged(const TEntriesChanged& what) {
    // The server made the change, but the copy here has yet to follow it.
    if (document_.ServerBehind()) {
        WatchServer();
        serverNewsWaiting_ = true;
        serverNewsRetry_->start(kServerRetryMs);
    }
    // The table shows the change afresh, and forgets its current cell.
    const QModelIndex before = layout_.table->currentIndex();
    const int column = std::max(before.column(), 0);
    ShowCount();
    if (what.serverChanged) {
        layout_.ShowNote(kServerChanged);
        showingServerLost_ = false;
    }
    if (what.remote) {
        ShowServerEntries();
    }
    if (what.change) {
        if (keepRows_) {
            ShowKeptRows(*what.change);
        } else {
            ShowChangedEntries(what.table);
        }
        announcer_->Announce(Confirmations::Changed(*what.change, EntryCount()));
    }
    if (what.current) {
        ShowCurrentEntry(*what.current, column);
    }
    if (keepRows_ && what.change && what.change->As<TChange::TDelete>()) {
        // The next row of those kept takes the deleted entry's place.
        const QModelIndex next =
            layout_.model->index(std::min(before.row(), layout_.model->rowCount() - 1), column);
        if (next.row() > 0) {
            layout_.table->setCurrentIndex(next);
            layout_.table->scrollTo(next);
        }
    }
    UpdateCommands();
}

// The table shows every entry after a change: where it did already, it follows the entries
// the change touched, and keeps its current cell and where it was scrolled to.
void TMainWindow::ShowChangedEntries(const TTableChange& change) {
    if (shown_.ShowsAll() && layout_.model->ShowsAllEntries()) {
        layout_.model->Follow(change);
    } else {
        ShowAllEntries();
    }
}

// Other users changed the register: the table shows it whole, as the server has it now, with
// the current cell where it was while that row is still there.
void TMainWindow::ShowServerEntries() {
    // A change made from the find bar's result that another user beat: the result is found
    // again in what the server holds now, and the bar stays.
    if (findBar_->IsOpen()) {
        findBar_->FindAgain();
        return;
    }
    const QModelIndex cell = layout_.table->currentIndex();
    ShowAllEntries();
    const QModelIndex again = layout_.model->index(cell.row(), cell.column());
    if (cell.isValid() && again.isValid()) {
        layout_.table->setCurrentIndex(again);
    }
}

// The entry's row, where the table shows it, in the given column.
void TMainWindow::ShowCurrentEntry(std::int32_t entry, int column) {
    const int row = layout_.model->RowOfEntry(entry);
    if (row < 0) {
        return;
    }
    const QModelIndex cell = layout_.model->index(row, column);
    layout_.table->setCurrentIndex(cell);
    layout_.table->scrollTo(cell);
}

// ---- the entry in front of the user

void TMainWindow::ConnectEntryKeys() {
    TEntryKeys* keys = TEntryKeys::InstallOn(layout_.table);
    connect(keys, &TEntryKeys::EditAsked, this,
            [this] { RunGuarded([this] { EditCurrentEntry(); }); });
    connect(keys, &TEntryKeys::DeleteAsked, this,
            [this] { RunGuarded([this] { DeleteCurrentEntry(); }); });
}

// The entry of the table's current row; -1 on the title row or with no current cell.
std::int32_t TMainWindow::CurrentEntry() const {
    return layout_.model->EntryOfRow(layout_.table->currentIndex().row());
}

// The Edit window with the entry looked up; the table keeps what it shows.
void TMainWindow::EditCurrentEntry() {
    auto* edit = qobject_cast<TEditWindow*>(editWindow_);
    const std::int32_t entry = CurrentEntry();
    if (!edit || !layout_.editAction->isEnabled()) {
        return;
    }
    if (entry < 0) {
        announcer_->Announce(Confirmations::NoCurrentEntry());
        return;
    }
    KeepShownRows();
    KeepFocus();
    edit->OpenOn(entry);
    SetMainEnabled(false);
}

void TMainWindow::DeleteCurrentEntry() {
    const std::int32_t entry = CurrentEntry();
    if (!layout_.deleteAction->isEnabled()) {
        return;
    }
    if (entry < 0) {
        announcer_->Announce(Confirmations::NoCurrentEntry());
        return;
    }
    if (dialogs_.Ask(TBoxKind::Plain, DeleteQuestion(entry)) != TAnswer::Yes) {
        return;
    }
    KeepShownRows();
    try {
        document_.Apply(TChange::Delete(entry + 1));
    } catch (...) {
        keepRows_ = false;
        throw;
    }
    keepRows_ = false;
}

// "Удалить запись 5: Форд-Фокус А123ВС, Иванов Иван?"
QString TMainWindow::DeleteQuestion(std::int32_t entry) const {
    const Torvel& base = *document_.Register();
    const auto value = [&base, entry](TField field) { return FromCp1251(base.View(entry, field)); };
    return kAskDeleteEntry.arg(entry + 1).arg(value(TField::Model), value(TField::Number),
                                              value(TField::Surname), value(TField::Name));
}

// What the table shows now stays after the next change, less an entry it deletes: a find
// result is not given up for the whole register. The find bar stops finding, since the
// register changes next.
void TMainWindow::KeepShownRows() {
    keepRows_ = findBar_->IsOpen() || !shown_.ShowsAll();
    if (findBar_->IsOpen()) {
        findBar_->Hold();
    }
}

void TMainWindow::ShowKeptRows(const TChange& change) {
    std::vector<std::int32_t> rows = layout_.model->ShownEntries();
    if (const auto* deletion = change.As<TChange::TDelete>()) {
        const std::int32_t deleted = deletion->recordNumber - 1;
        std::erase(rows, deleted);
        for (std::int32_t& entry : rows) {
            entry -= entry > deleted ? 1 : 0;
        }
    }
    if (findBar_->IsOpen()) {
        findBar_->ShowKept(std::move(rows));
    } else {
        SetShownRows(TShownRows::Entries(std::move(rows), shown_.Description()));
    }
}

void TMainWindow::ActionWiderColumnExecute() {
    view_->WidenCurrentColumn();
}

void TMainWindow::ActionNarrowerColumnExecute() {
    view_->NarrowCurrentColumn();
}

void TMainWindow::ActionOriginalViewExecute() {
    view_->ShowOriginalView();
}

void TMainWindow::SavedChanged(bool) {
    UpdateCommands();
}

void TMainWindow::ProtectionChanged(bool protectedAgainstCrash) {
    layout_.ShowNote(protectedAgainstCrash ? QString() : kUnprotected);
}

// The window takes the keyboard back from the tool window that closed, also where no window
// manager would give it.
void TMainWindow::SetMainEnabled(bool enabled) {
    setEnabled(enabled);
    if (enabled) {
        keepRows_ = false;  // the tool window's change, if any, has been shown
        ReturnFocus();
        if (isVisible()) {
            activateWindow();
        }
    }
}

QString TMainWindow::FindDescription() const {
    return findBar_->IsOpen() ? findBar_->Description() : QString();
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
    const bool outer = std::exchange(commandRunning_, true);
    RunCommand(dialogs_, handler);
    commandRunning_ = outer;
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
