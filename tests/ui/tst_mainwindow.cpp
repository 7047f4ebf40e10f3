// The main window driven as a user drives it, with every box answered through the seam.
#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "document/RegisterDocument.h"
#include "files/RegisterLock.h"
#include "os/SysCalls.h"
#include "registry/AutoArray.h"
#include "support/Documents.h"
#include "support/FakeDialogs.h"
#include "support/Find.h"
#include "support/RegisterText.h"
#include "ui/common/Cp1251.h"
#include "ui/common/ProgramFont.h"
#include "ui/dialogs/DialogQuestions.h"
#include "ui/main/MainWindow.h"
#include "ui/table/CellDelegate.h"
#include "ui/table/CurtableModel.h"
#include "ui/tools/ToolWindow.h"

namespace {

const QString kAskLoad = QStringLiteral("Загрузить данные из файла \"baza.txt\"?");
// The carriage return after the blank line is part of the text compared, here and in kAskLeave.
const QString kAskReload = QStringLiteral("Файл данных уже импортирован!\n\n\rПерезагрузить?");
const QString kAskLeave =
    QStringLiteral("Имеются не сохраненные данные!\n\n\rВы уверены, что хотите выйти?");
const QString kFileAdded = QStringLiteral("Файл добавлен.");
const QString kNotLoaded = QStringLiteral("Файл данных не загружен");
const QString kLoaded = QStringLiteral("Загружен файл данных baza.txt");
const QString kAskBesideAnotherCopy = QStringLiteral(
    "Файл данных baza.txt уже открыт другой копией программы. Несохранённые изменения каждой "
    "копии принадлежат только ей и в другой копии не видны.\n\nВсё равно загрузить?");
const QString kAskReplaceChanged = QStringLiteral(
    "Файл данных baza.txt изменён другой программой после загрузки.\n\nЗаменить его данными "
    "этой программы?");

QString Entries(int count) {
    return QStringLiteral("Записей: %1").arg(count);
}

QString NotFound(int count) {
    return QStringLiteral("Запись не найдена!\n\nВсего %1 записей").arg(count);
}

// Ten entries; the colour of the second is empty and the address of the third.
const QStringList kTenLines{
    QStringLiteral("ваз-2107 белый а123вс 77 2008 иванов иван ул. ленина 5"),
    QStringLiteral("газ-3110  е789км 77 2007 сидоров алексей ул. тверская 8"),
    QStringLiteral("уаз-469 хаки н678ха 40 2008 ёлкин пётр "),
    QStringLiteral("ока-1111 желтый у123мн 77 2007 новикова татьяна ул. щербаковская 1"),
    QStringLiteral("зил-130 голубой х456но 71 2006 фёдоров виктор пр. ленина 70"),
    QStringLiteral("иж-2126 синий в678ос 18 2006 никитин олег ул. пушкинская 210"),
    QStringLiteral("маз-5432 синий н890ух 77 2008 борисов аркадий ш. дмитровское 100"),
    QStringLiteral("паз-3205 желтый о567хц 77 2008 павлов юрий ул. нагорная 19"),
    QStringLiteral("камаз-5320 оранжевый т890км 50 2009 михайлов фёдор ул. мира 1"),
    QStringLiteral("ваз-2121 бежевый а789ор 69 2010 морозов андрей ул. советская 14"),
};

// A stand-in for the Add, Edit, Search and Sort windows.
class FakeToolWindow : public TToolWindow {
public:
    FakeToolWindow(TRegisterDocument& document, TMainLink& main, TDialogs& dialogs)
        : TToolWindow(document, main, dialogs, QStringLiteral("Tool"), QSize(200, 100)) {}
    // The base call is kept, so that showing the window and disabling the main one happen as with
    // a real tool window; only the count is added.
    void OpenTool() override {
        ++opened;
        TToolWindow::OpenTool();
    }
    int opened = 0;
    int closed = 0;

protected:
    void FormClose() override { ++closed; }
};

// Holds the work of an Open or Save at its second read or write until the user has clicked
// "Отмена" in the progress box, so that the click comes in the middle of the work.
class CancelInTheMiddle : public TSysCalls {
public:
    // The timer fires in the GUI thread, while Hold blocks the thread that reads or writes. The
    // click can come only because that work runs outside the GUI thread.
    explicit CancelInTheMiddle(QWidget* window) {
        poll_.callOnTimeout([this, window] {
            // The progress box may not exist yet, or not be visible, at the first ticks; the timer
            // then simply tries again 10 ms later.
            auto* box = window->findChild<QProgressDialog*>();
            if (box != nullptr && box->isVisible() && !clicked_.load()) {
                QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
                // Set after the click has been delivered, so the held call goes on only when the
                // cancellation has already been asked for.
                clicked_.store(true);
            }
        });
        poll_.start(10);
    }
    ssize_t Read(int fd, void* buffer, std::size_t size) override {
        Hold(reads_);
        return TSysCalls::Read(fd, buffer, size);
    }
    ssize_t Write(int fd, const void* buffer, std::size_t size) override {
        Hold(writes_);
        return TSysCalls::Write(fd, buffer, size);
    }
    bool Clicked() const { return clicked_.load(); }

private:
    void Hold(std::atomic<int>& calls) {
        // fetch_add returns the count before the call: the first call gets 0 and passes, the
        // second gets 1 and waits. Calls after the click pass at once, as clicked_ stays true.
        if (calls.fetch_add(1) >= 1) {
            while (!clicked_.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    QTimer poll_;
    // Atomic because the GUI thread sets it while the working thread waits on it.
    std::atomic<bool> clicked_{false};
    // Reads and writes are counted apart, so a single read before the first write does not bring
    // the hold forward.
    std::atomic<int> reads_{0};
    std::atomic<int> writes_{0};
};

}  // namespace

// Each test gets a new folder, document and window from init and drives them through actions, keys
// and clicks. Answers are queued in dialogs_ before a command is given, since the command asks its
// questions while it runs; afterwards the boxes shown are compared.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startupState();
    void layoutMatchesTheWindowTables();
    void titlesAndStatusTextsAreNotCut();
    void clockShowsEachNewSecond();

    void openWithoutBaseFile_data();
    void openWithoutBaseFile();
    void openAnsweredNo();
    void openLoadsTheFileAndWritesTheStatus();
    void reloadAfterUnsavedChangeDropsTheChange();
    void openFailureLeavesStateAsBefore();
    void openRefusesARecordFileThatIsNotItsOwn_data();
    void openRefusesARecordFileThatIsNotItsOwn();
    void openWarnsOfAnotherCopy();
    void openStoppedByTheUserChangesNothing();

    void show_data();
    void show();
    void showAllAndShowRows();
    void titleRowScrollsWithTheData();

    void remove_data();
    void remove();
    void removeOfTheOnlyEntry();
    void removeConversionErrorKeepsPanel();

    void saveWritesFilesAndDisablesItself();
    void saveFailureKeepsSaveEnabled();
    void saveAsksBeforeReplacingAFileChangedElsewhere();
    void saveStoppedByTheUserLeavesTheFilesAndTheDataUnsaved();

    void closing_data();
    void closing();
    void exitItemAsksTheSameQuestion();

    void shortcutsOfDisabledActionsDoNothing();
    void toolWindowMakesMainWindowInert();

private:
    void WriteBase(const QStringList& lines);
    void Open();
    QByteArray OpenAndChangeTheRegister();
    void ShowWindow();
    QByteArray BaseBytes() const;
    QString Cell(int row, int column) const;
    QStringList NumbersShown() const;
    // Needs at least one box shown since the last Clear, as back() of an empty list is undefined.
    FakeDialogs::Box LastBox() const { return dialogs_.Boxes().back(); }

    QString startDir_;
    std::unique_ptr<QTemporaryDir> dir_;
    // Lives as long as the test object, unlike the members below, so init has to clear what the
    // previous test left in it.
    FakeDialogs dialogs_;
    // The document refers to the questions and the window to the document. They are created in
    // this order and released in the reverse one.
    std::unique_ptr<TDialogQuestions> questions_;
    std::unique_ptr<TRegisterDocument> document_;
    std::unique_ptr<TMainWindow> form_;
};

void TestMainWindow::init() {
    startDir_ = QDir::currentPath();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The program knows its file by the relative name "baza.txt", so the current folder decides
    // which file it opens. Each test works in a temporary folder of its own.
    QVERIFY(QDir::setCurrent(dir_->path()));
    dialogs_.Clear();
    questions_ = std::make_unique<TDialogQuestions>(dialogs_);
    document_ = std::make_unique<TRegisterDocument>(*questions_);
    form_ = std::make_unique<TMainWindow>(*document_, dialogs_);
}

void TestMainWindow::cleanup() {
    // The window goes first because it was built on the document, then the document, which was
    // built on the questions.
    form_.reset();
    document_.reset();
    questions_.reset();
    // Leaves the folder before QTemporaryDir deletes it.
    QVERIFY(QDir::setCurrent(startDir_));
    dir_.reset();
    // A window left open or leaked by a test would disturb the focus and key tests after it, so it
    // is reported here at once.
    QCOMPARE(QApplication::topLevelWidgets().size(), 0);
}

// Writes lines as the program expects them on disk: converted by W and ended by CR LF. Opening for
// writing empties the file, so a second call replaces the register, which the tests use to play
// another program changing it.
void TestMainWindow::WriteBase(const QStringList& lines) {
    QFile file(QStringLiteral("baza.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (const QString& line : lines) {
        file.write(QByteArray::fromStdString(W(line) + "\r\n"));
    }
}

// Gives the Open command and agrees to everything. With a register loaded there are two questions,
// reload and then load, otherwise only the second. Boxes already recorded are kept, so tests that
// compare texts call Clear first.
void TestMainWindow::Open() {
    if (document_->Loaded()) {
        dialogs_.QueueAnswer(TAnswer::Yes);
    }
    dialogs_.QueueAnswer(TAnswer::Yes);
    Action(*form_, u"ActionOpen"_qs)->trigger();
    // An answer left over would mean that a question was not asked.
    QVERIFY(dialogs_.AllAnswersUsed());
}

// A missing file and an empty one both give an empty array.
QByteArray TestMainWindow::BaseBytes() const {
    QFile base(QStringLiteral("baza.txt"));
    return base.open(QIODevice::ReadOnly) ? base.readAll() : QByteArray();
}

// Opens the ten lines and deletes the first entry, so that there is something to save;
// returns "baza.txt" as it stands before the save.
QByteArray TestMainWindow::OpenAndChangeTheRegister() {
    WriteBase(kTenLines);
    Open();
    dialogs_.QueueInput(QStringLiteral("1"));
    dialogs_.QueueAnswer(TAnswer::Yes);
    Action(*form_, u"ActionDelete"_qs)->trigger();
    // Read before any Save, so a test can show that a failed or stopped Save left these bytes
    // alone.
    return BaseBytes();
}

void TestMainWindow::ShowWindow() {
    form_->ShowCentred();
    // Focus and keyboard shortcuts work only in an active window, so the wait comes before any key
    // is sent.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

// Reads the model, not the painted view, so it works while the window is hidden. Row 0 holds the
// titles, and the first data row is row 1.
QString TestMainWindow::Cell(int row, int column) const {
    const TCurtableModel& model = form_->TableModel();
    return model.data(model.index(row, column)).toString();
}

// Column 0 of the rows below the titles, in the order shown; empty when only the title row is
// there.
QStringList TestMainWindow::NumbersShown() const {
    QStringList numbers;
    for (int row = 1; row < form_->TableModel().rowCount(); ++row) {
        numbers << Cell(row, 0);
    }
    return numbers;
}

// ---- start-up and layout

void TestMainWindow::startupState() {
    QCOMPARE(form_->PanelText(0), kNotLoaded);
    QCOMPARE(form_->PanelText(1), Entries(0));
    QCOMPARE(form_->PanelText(2), QString());
    QVERIFY(!form_->PanelText(3).isEmpty());

    // The titles are an ordinary row of the model, so an empty table has one row, not none.
    QCOMPARE(form_->TableModel().rowCount(), 1);
    const QStringList titles{
        QStringLiteral("№"),       QStringLiteral("Модель"), QStringLiteral("Цвет"),
        QStringLiteral("Номер"),   QStringLiteral("Регион"), QStringLiteral("Дата т.о."),
        QStringLiteral("Фамилия"), QStringLiteral("Имя"),    QStringLiteral("Адрес")};
    for (int column = 0; column < titles.size(); ++column) {
        QCOMPARE(Cell(0, column), titles[column]);
    }

    // Before a register is loaded only Open may be given. Exit is not in this list and is checked
    // on its own below.
    for (QAction* action : ActionList1(*form_)->actions()) {
        QCOMPARE(action->isEnabled(), action == Action(*form_, u"ActionOpen"_qs));
    }
    QVERIFY(Action(*form_, u"NExit"_qs)->isEnabled());
    QCOMPARE(BitBtns(*form_).size(), std::size_t{9});
    for (std::size_t i = 0; i < BitBtns(*form_).size(); ++i) {
        // Button 0 is Open's, so the row of buttons follows the state of the actions.
        QCOMPARE(BitBtns(*form_)[i]->isEnabled(), i == 0);
    }
    QVERIFY(!document_->Loaded());
    QVERIFY(document_->Saved());
    QVERIFY(!document_->Register());
    QCOMPARE(document_->BaseFileName(), std::string("baza.txt"));
    QVERIFY(dialogs_.Boxes().empty());
}

void TestMainWindow::layoutMatchesTheWindowTables() {
    ShowWindow();
    QCOMPARE(form_->windowTitle(), QStringLiteral("База данных ОРВЕЛ"));
    QCOMPARE(form_->width(), 648);
    // The height of the menu bar depends on the style and font, so only the rest is fixed: 42
    // above the table, 314 of table and 20 of status bar make 376.
    QCOMPARE(form_->height(), form_->menuBar()->height() + 376);
    // The user may enlarge and maximise the window, never make it smaller than laid out.
    QCOMPARE(form_->minimumSize(), form_->size());
    QVERIFY(form_->maximumSize().width() > 648);
    QVERIFY(!form_->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(form_->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!form_->windowIcon().isNull());
    QCOMPARE(QApplication::focusWidget(), BitBtns(*form_).front());

    QCOMPARE(Find<QGroupBox>(*form_, u"ButtonPanel"_qs)->geometry(), QRect(4, 4, 266, 34));
    // After the second button the step is 29 while a button is 30 wide, so neighbours share one
    // pixel column.
    const int lefts[] = {1, 31, 60, 89, 118, 147, 176, 205, 234};
    const QList<QAction*> actions = ActionList1(*form_)->actions();
    const QStringList hints{QStringLiteral("Открыть файл"),
                            QStringLiteral("Сохранить файл"),
                            QStringLiteral("Добавить запись"),
                            QStringLiteral("Изменить запись"),
                            QStringLiteral("Удалить запись"),
                            QStringLiteral("Вывести запись на экран"),
                            QStringLiteral("Вывести все записи на экран"),
                            QStringLiteral("Поиск"),
                            QStringLiteral("Сортировка")};
    const QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_O),
                                   QKeySequence(Qt::CTRL | Qt::Key_S),
                                   QKeySequence(Qt::CTRL | Qt::Key_A),
                                   QKeySequence(Qt::CTRL | Qt::Key_E),
                                   QKeySequence(Qt::CTRL | Qt::Key_D),
                                   QKeySequence(Qt::CTRL | Qt::Key_P),
                                   QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_P),
                                   QKeySequence(Qt::Key_F1),
                                   QKeySequence(Qt::Key_F2)};
    for (int i = 0; i < 9; ++i) {
        QToolButton* button = BitBtns(*form_)[static_cast<std::size_t>(i)];
        QCOMPARE(button->geometry(), QRect(lefts[i], 2, 30, 30));
        QCOMPARE(button->iconSize(), QSize(24, 24));
        QVERIFY(!button->icon().isNull());
        // The button takes its icon, hint and enabled state from its action, which is why order
        // here matters: button i must belong to action i.
        QCOMPARE(button->defaultAction(), actions[i]);
        QCOMPARE(button->toolTip(), hints[i]);
        QCOMPARE(actions[i]->shortcut(), keys[i]);
    }

    QCOMPARE(Curtable(*form_)->geometry(), QRect(0, 42, 648, 314));  // ends at the status bar
    // The widths add up to 636 of the table's 648.
    const int widths[] = {21, 64, 58, 45, 37, 50, 94, 81, 186};
    for (int column = 0; column < 9; ++column) {
        QCOMPARE(Curtable(*form_)->columnWidth(column), widths[column]);
    }
    QCOMPARE(Curtable(*form_)->rowHeight(0), 20);
    QVERIFY(Curtable(*form_)->showGrid());
    QCOMPARE(Curtable(*form_)->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(Curtable(*form_)->selectionBehavior(), QAbstractItemView::SelectItems);
    QCOMPARE(Curtable(*form_)->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(Curtable(*form_)->horizontalHeader()->isHidden());
    QVERIFY(Curtable(*form_)->verticalHeader()->isHidden());

    QCOMPARE(StatusBar1(*form_)->height(), 20);
    QCOMPARE(StatusBar1(*form_)->width(), 648);

    const QList<QAction*> menus = MainMenu1(*form_)->actions();
    QCOMPARE(menus.size(), 4);
    // The captions as drawn: an ampersand marks the access key, underlined only while Alt is
    // held.
    const auto caption = [](const QAction* action) { return QString(action->text()).remove(u'&'); };
    QCOMPARE(caption(menus[0]), QStringLiteral("Файл"));
    QCOMPARE(caption(menus[1]), QStringLiteral("Учет"));
    QCOMPARE(caption(menus[2]), QStringLiteral("Выполнить"));
    QCOMPARE(caption(menus[3]), QStringLiteral("Вид"));
    QStringList items;
    // All the menus are read in one pass, so an item moved, added or renamed in any of them breaks
    // this comparison. A separator is an action too and would add an entry to the list.
    for (QMenu* menu : {Menu(*form_, u"N1"_qs), Menu(*form_, u"N2"_qs), Menu(*form_, u"N3"_qs),
                        Menu(*form_, u"ViewMenu"_qs)}) {
        for (QAction* item : menu->actions()) {
            items << caption(item);
        }
    }
    QCOMPARE(items, (QStringList{QStringLiteral("Открыть"),
                                 QStringLiteral("Сохранить"),
                                 QStringLiteral("Открыть папку…"),
                                 QStringLiteral("Последние папки"),
                                 QStringLiteral("Восстановить из копии…"),
                                 QStringLiteral("Добавить из файла…"),
                                 QStringLiteral("Подключиться к серверу…"),
                                 QStringLiteral("Сохранить копию в папку…"),
                                 QStringLiteral("Загрузить папку на сервер…"),
                                 QStringLiteral("Печать…"),
                                 QStringLiteral("Экспорт в PDF…"),
                                 QStringLiteral("Экспорт…"),
                                 QStringLiteral("Выход"),
                                 QStringLiteral("Добавить"),
                                 QStringLiteral("Изменить"),
                                 QStringLiteral("Удалить"),
                                 QStringLiteral("Показать"),
                                 QStringLiteral("Показать все"),
                                 QStringLiteral("Отменить"),
                                 QStringLiteral("Повторить"),
                                 QStringLiteral("История записи"),
                                 QStringLiteral("поиск"),
                                 QStringLiteral("Сортировка"),
                                 QStringLiteral("Найти"),
                                 QStringLiteral("Сводка…"),
                                 QStringLiteral("Повторы номеров"),
                                 QStringLiteral("Шире столбец"),
                                 QStringLiteral("Уже столбец"),
                                 QStringLiteral("Исходный вид")}));
    QCOMPARE(Menu(*form_, u"N1"_qs)->style()->pixelMetric(QStyle::PM_SmallIconSize), 34);
}

void TestMainWindow::titlesAndStatusTextsAreNotCut() {
    const QFontMetrics metrics(ProgramFont());
    for (int column = 0; column < TCurtableModel::ColumnCount; ++column) {
        const int needed =
            metrics.horizontalAdvance(TCurtableModel::Title(column)) + TCellDelegate::kTextIndent;
        // The delegate draws a title with an indent, so the indent counts toward the width needed.
        QVERIFY2(needed <= Curtable(*form_)->columnWidth(column),
                 qPrintable(TCurtableModel::Title(column)));
    }
    const int panelMargin = 4;  // sunken frame on both sides
    QVERIFY(metrics.horizontalAdvance(kLoaded) + panelMargin <= 200);
    // A million entries stands in for a large register: seven digits must still fit into the
    // second panel.
    QVERIFY(metrics.horizontalAdvance(Entries(1000000)) + panelMargin <= 100);
}

void TestMainWindow::clockShowsEachNewSecond() {
    const QString first = form_->PanelText(3);
    // The minute may turn between the window's reading of the clock and this one, so the minute
    // before is accepted as well.
    QVERIFY(first.contains(QTime::currentTime().toString(QStringLiteral("mm"))) ||
            first.contains(QTime::currentTime().addSecs(-60).toString(QStringLiteral("mm"))));
    // The clock has to change within 2.5 seconds, which leaves room for a late tick.
    QTRY_VERIFY_WITH_TIMEOUT(form_->PanelText(3) != first, 2500);
}

// ---- Open

void TestMainWindow::openWithoutBaseFile_data() {
    QTest::addColumn<bool>("directory");
    QTest::newRow("nominal: no baza.txt at all") << false;
    QTest::newRow("robustness: a folder named baza.txt") << true;
}

void TestMainWindow::openWithoutBaseFile() {
    QFETCH(bool, directory);
    if (directory) {
        // The name exists but is no file that can be read; the user is told the same as when there
        // is none.
        QVERIFY(QDir().mkdir(QStringLiteral("baza.txt")));
    }
    Open();
    QCOMPARE(dialogs_.Texts(), (QStringList{kAskLoad, QStringLiteral("Файл не найден!")}));
    QCOMPARE(dialogs_.Boxes()[0].kind, TBoxKind::Plain);
    QCOMPARE(LastBox().type, FakeDialogs::Type::Notify);
    QCOMPARE(LastBox().kind, TBoxKind::Error);
    QCOMPARE(form_->PanelText(0), kNotLoaded);
    QCOMPARE(form_->PanelText(1), Entries(0));
    QVERIFY(!document_->Loaded());
    QVERIFY(!Action(*form_, u"ActionShow"_qs)->isEnabled());
    // The record file is made only once there is a register to read, so a failed search for it
    // leaves nothing behind.
    QVERIFY(!QFile::exists(QStringLiteral("typefile")));
}

void TestMainWindow::openAnsweredNo() {
    WriteBase(kTenLines);
    dialogs_.QueueAnswer(TAnswer::No);
    Action(*form_, u"ActionOpen"_qs)->trigger();
    QCOMPARE(dialogs_.Texts(), QStringList{kAskLoad});
    QVERIFY(!document_->Loaded());
    QVERIFY(!document_->Register());
    QVERIFY(!QFile::exists(QStringLiteral("typefile")));

    Open();
    // Fills the table, so that a command which goes on past its question is seen by the rows being
    // cut.
    form_->ShowAllEntries();
    dialogs_.Clear();
    dialogs_.QueueAnswer(TAnswer::No);
    Action(*form_, u"ActionOpen"_qs)->trigger();
    // With a register loaded, the reload question comes first, and No to it means the load
    // question is not asked.
    QCOMPARE(dialogs_.Texts(), QStringList{kAskReload});
    QCOMPARE(dialogs_.Boxes()[0].kind, TBoxKind::Warning);
    QCOMPARE(form_->TableModel().rowCount(), 11);  // not cut: the command ended at once

    // A box closed without an answer goes on like Yes.
    dialogs_.Clear();
    dialogs_.QueueAnswer(TAnswer::None);
    dialogs_.QueueAnswer(TAnswer::None);
    Action(*form_, u"ActionOpen"_qs)->trigger();
    // Both boxes were closed without an answer and yet the file was loaded; the table is back to
    // its title row.
    QCOMPARE(dialogs_.Texts(), (QStringList{kAskReload, kAskLoad, kFileAdded}));
    QCOMPARE(form_->TableModel().rowCount(), 1);
}

void TestMainWindow::openLoadsTheFileAndWritesTheStatus() {
    WriteBase(kTenLines);
    Open();
    QCOMPARE(dialogs_.Texts(), (QStringList{kAskLoad, kFileAdded}));
    QCOMPARE(LastBox().type, FakeDialogs::Type::Notify);
    QCOMPARE(LastBox().kind, TBoxKind::Plain);
    QCOMPARE(form_->PanelText(0), kLoaded);
    QCOMPARE(form_->PanelText(1), Entries(10));
    QCOMPARE(form_->TableModel().rowCount(), 1);  // Open does not fill the table
    QVERIFY(document_->Loaded());
    QVERIFY(document_->Saved());
    QCOMPARE(document_->Register()->Count(), 10);
    // The record file has a fixed 258 bytes for each entry, so its size tells how many were
    // written: 2580 for ten.
    QCOMPARE(QFileInfo(QStringLiteral("typefile")).size(), 10 * 258);
    for (QAction* action : ActionList1(*form_)->actions()) {
        // A loaded register enables every command but Save, as there is nothing to save yet.
        QCOMPARE(action->isEnabled(), action != Action(*form_, u"ActionSave"_qs));
    }

    form_->ShowAllEntries();
    QCOMPARE(Cell(1, 1), QStringLiteral("ВАЗ-2107"));
    // Two blanks in a row in the second line mean an empty colour. Were they read as one
    // separator, "Е789КМ" would slip into column 2.
    QCOMPARE(Cell(2, 2), QString());  // empty colour: later values stay in their columns
    QCOMPARE(Cell(2, 3), QStringLiteral("Е789КМ"));
    QCOMPARE(Cell(3, 6), QStringLiteral("Ёлкин"));
    // The third line ends in a blank with no address after it: the last field is empty, and the
    // line is still taken.
    QCOMPARE(Cell(3, 8), QString());
    QCOMPARE(Cell(1, 8), QStringLiteral("Ул. Ленина 5"));
}

void TestMainWindow::reloadAfterUnsavedChangeDropsTheChange() {
    WriteBase(kTenLines);
    Open();
    dialogs_.QueueInput(QStringLiteral("1"));
    dialogs_.QueueAnswer(TAnswer::Yes);
    Action(*form_, u"ActionDelete"_qs)->trigger();
    QCOMPARE(document_->Register()->Count(), 9);

    dialogs_.Clear();
    Open();
    QCOMPARE(dialogs_.Texts(), (QStringList{kAskReload, kAskLoad, kFileAdded}));
    QCOMPARE(document_->Register()->Count(), 10);
    QCOMPARE(form_->PanelText(1), Entries(10));
    QCOMPARE(form_->TableModel().rowCount(), 1);
    // A reload brings the entries back but does not clear the mark of unsaved data, so Save stays
    // enabled and closing still asks, as checked next.
    QVERIFY(Action(*form_, u"ActionSave"_qs)->isEnabled());
    QVERIFY(!document_->Saved());

    dialogs_.Clear();
    dialogs_.QueueAnswer(TAnswer::No);
    QVERIFY(!form_->close());
    QCOMPARE(dialogs_.Texts(), QStringList{kAskLeave});
}

void TestMainWindow::openFailureLeavesStateAsBefore() {
    WriteBase(kTenLines);
    // A folder with the name of the record file makes its creation fail, after "baza.txt" itself
    // has been found.
    QVERIFY(QDir().mkdir(QStringLiteral("typefile")));  // the record file cannot be created
    Open();
    // The load question and the error; no word of a file added.
    QCOMPARE(dialogs_.Boxes().size(), std::size_t{2});
    QCOMPARE(LastBox().type, FakeDialogs::Type::Error);
    QVERIFY(LastBox().text.endsWith(u'.'));
    QVERIFY(!LastBox().text.contains(kFileAdded));
    QVERIFY(!document_->Loaded());
    QCOMPARE(form_->PanelText(0), kNotLoaded);
    QCOMPARE(form_->PanelText(1), Entries(0));
    QVERIFY(!Action(*form_, u"ActionShowAll"_qs)->isEnabled());

    // After a good Open, a failing one leaves the commands, the panels and the flags.
    QVERIFY(QDir().rmdir(QStringLiteral("typefile")));
    Open();
    form_->ShowAllEntries();
    dialogs_.QueueInput(QStringLiteral("1"));
    // Delete marks the data unsaved even when answered No. So Save is enabled and Saved() is false
    // before the failing Open, and the checks below can tell "left alone" from "reset".
    dialogs_.QueueAnswer(TAnswer::No);
    Action(*form_, u"ActionDelete"_qs)->trigger();
    QVERIFY(QFile::remove(QStringLiteral("typefile")));
    QVERIFY(QDir().mkdir(QStringLiteral("typefile")));
    dialogs_.Clear();
    Open();
    // The reload question, the load question and the error.
    QCOMPARE(dialogs_.Boxes().size(), std::size_t{3});
    QCOMPARE(LastBox().type, FakeDialogs::Type::Error);
    QCOMPARE(form_->TableModel().rowCount(), 1);  // cut before the files were touched
    QVERIFY(document_->Loaded());
    QCOMPARE(form_->PanelText(0), kLoaded);
    QVERIFY(Action(*form_, u"ActionShowAll"_qs)->isEnabled());
    QVERIFY(Action(*form_, u"ActionSave"_qs)->isEnabled());
    QVERIFY(!document_->Saved());
}

void TestMainWindow::openRefusesARecordFileThatIsNotItsOwn_data() {
    // Each row makes "typefile" something that Open must not write to; the error and the untouched
    // state are the same for all.
    QTest::addColumn<QString>("typefile");
    QTest::newRow("symbolic link to baza.txt") << QStringLiteral("symlink");
    QTest::newRow("hard link to baza.txt") << QStringLiteral("hardlink");
    QTest::newRow("named pipe") << QStringLiteral("fifo");
}

void TestMainWindow::openRefusesARecordFileThatIsNotItsOwn() {
    QFETCH(QString, typefile);
    WriteBase(kTenLines);
    const QByteArray before = BaseBytes();
    if (typefile == u"symlink") {
        // On Unix QFile::link makes a symbolic link. Writing records through it would overwrite
        // the register, hence the comparison of bytes below.
        QVERIFY(QFile::link(QStringLiteral("baza.txt"), QStringLiteral("typefile")));
    } else if (typefile == u"hardlink") {
        // A hard link looks like an ordinary file, so it cannot be told by its type; both names
        // lead to the same data.
        QCOMPARE(::link("baza.txt", "typefile"), 0);
    } else {
        // A plain open of a pipe waits for its other end. That the test goes on at all shows that
        // the refusal comes without such a wait.
        QCOMPARE(::mkfifo("typefile", 0666), 0);
    }
    Open();
    QCOMPARE(dialogs_.Texts(), QStringList({kAskLoad, QStringLiteral("File access denied.")}));
    QCOMPARE(LastBox().type, FakeDialogs::Type::Error);
    QCOMPARE(BaseBytes(), before);
    QVERIFY(!document_->Loaded());
    QCOMPARE(form_->PanelText(0), kNotLoaded);
}

void TestMainWindow::openWarnsOfAnotherCopy() {
    WriteBase(kTenLines);
    TRegisterLock otherCopy;
    // The lock is held by an object in this same process, so the document has to see it as another
    // holder even though the process is the same.
    QVERIFY(otherCopy.Take("baza.txt"));

    dialogs_.QueueAnswer(TAnswer::Yes);
    // The load question is answered first and the warning second; No to the warning leaves nothing
    // loaded and no record file.
    dialogs_.QueueAnswer(TAnswer::No);
    Action(*form_, u"ActionOpen"_qs)->trigger();
    QCOMPARE(dialogs_.Texts(), QStringList({kAskLoad, kAskBesideAnotherCopy}));
    QCOMPARE(LastBox().kind, TBoxKind::Warning);
    QVERIFY(!document_->Loaded());
    QCOMPARE(form_->PanelText(0), kNotLoaded);
    QVERIFY(!QFile::exists(QStringLiteral("typefile")));

    dialogs_.Clear();
    dialogs_.QueueAnswer(TAnswer::Yes);
    dialogs_.QueueAnswer(TAnswer::Yes);
    Action(*form_, u"ActionOpen"_qs)->trigger();
    QCOMPARE(dialogs_.Texts(), QStringList({kAskLoad, kAskBesideAnotherCopy, kFileAdded}));
    QVERIFY(document_->Loaded());
    QCOMPARE(form_->PanelText(1), Entries(10));

    // Once the other copy has gone, a reload takes the lock and asks no more; a copy
    // started after it is the one warned.
    otherCopy.Release();
    dialogs_.Clear();
    // Only two answers are queued, for reload and load. A third question would show among the
    // texts.
    Open();
    QCOMPARE(dialogs_.Texts(), QStringList({kAskReload, kAskLoad, kFileAdded}));
    TRegisterLock laterCopy;
    // The reload has taken the lock for this document, so Take by a later holder fails. While it
    // lasts, that copy is the one to be warned.
    QVERIFY(!laterCopy.Take("baza.txt"));
}

void TestMainWindow::openStoppedByTheUserChangesNothing() {
    WriteBase(kTenLines);
    Open();
    form_->ShowAllEntries();
    // The file now has two lines against ten in memory, so an Open that ran to its end, even in
    // part, would show in the counts.
    WriteBase(kTenLines.mid(0, 2));
    ShowWindow();
    dialogs_.Clear();
    {
        CancelInTheMiddle calls(form_.get());
        // Declared after calls and so destroyed before it: the override ends while the object it
        // points to still exists.
        const TSysCallsOverride use(calls);
        Open();
        QVERIFY(calls.Clicked());
    }
    QCOMPARE(dialogs_.Texts(), (QStringList{kAskReload, kAskLoad}));
    QCOMPARE(document_->Register()->Count(), 10);
    // A stopped Open leaves the table filled, title row and ten entries, unlike the failing Open
    // above, which cuts it.
    QCOMPARE(form_->TableModel().rowCount(), 11);
    QCOMPARE(Cell(10, 1), QStringLiteral("ВАЗ-2121"));
    QCOMPARE(form_->PanelText(1), Entries(10));
    QVERIFY(document_->Loaded());
    // The progress box is gone once the command has returned, not merely hidden.
    QVERIFY(form_->findChild<QProgressDialog*>() == nullptr);
}

// ---- Show

void TestMainWindow::show_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("numbers");  // column 0 of the rows below the titles
    QTest::addColumn<QString>("box");          // the box after the input box, if any

    const QStringList all{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                          QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                          QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"),
                          QStringLiteral("10")};
    QTest::newRow("nominal: 2") << QStringLiteral("2") << QStringList{QStringLiteral("2")}
                                << QString();
    QTest::newRow("nominal: leading blank")
        << QStringLiteral(" 2") << QStringList{QStringLiteral("2")} << QString();
    // A dollar sign marks a hexadecimal number, so "$A" shows entry 10.
    QTest::newRow("nominal: $A is 10")
        << QStringLiteral("$A") << QStringList{QStringLiteral("10")} << QString();
    QTest::newRow("nominal: +3") << QStringLiteral("+3") << QStringList{QStringLiteral("3")}
                                 << QString();
    QTest::newRow("nominal: last")
        << QStringLiteral("10") << QStringList{QStringLiteral("10")} << QString();
    // A null string stands for an input box that was cancelled: no message, and the table stays as
    // it was.
    QTest::newRow("robustness: cancelled") << QString() << all << QString();
    QTest::newRow("robustness: 0") << QStringLiteral("0") << all << NotFound(10);
    QTest::newRow("robustness: -1") << QStringLiteral("-1") << all << NotFound(10);
    QTest::newRow("robustness: Count + 1") << QStringLiteral("11") << all << NotFound(10);
    // Blanks are allowed before the number but not after it; the message quotes the text as typed,
    // blank included.
    QTest::newRow("robustness: trailing blank")
        << QStringLiteral("2 ") << all << QStringLiteral("'2 ' is not a valid integer value.");
    QTest::newRow("robustness: abc")
        << QStringLiteral("abc") << all << QStringLiteral("'abc' is not a valid integer value.");
    // The typed text comes back unharmed in the message, although it has characters that the
    // register's code page lacks.
    QTest::newRow("robustness: outside the code page")
        << QStringLiteral("٣ 中") << all << QStringLiteral("'٣ 中' is not a valid integer value.");
    QTest::newRow("robustness: Cyrillic")
        << QStringLiteral("два") << all << QStringLiteral("'два' is not a valid integer value.");
}

void TestMainWindow::show() {
    QFETCH(QString, typed);
    QFETCH(QStringList, numbers);
    QFETCH(QString, box);
    WriteBase(kTenLines);
    Open();
    // All ten rows are shown first, so input that is refused can be seen to leave the table alone.
    form_->ShowAllEntries();
    dialogs_.Clear();

    dialogs_.QueueInput(typed);
    Action(*form_, u"ActionShow"_qs)->trigger();
    QCOMPARE(dialogs_.Boxes().front().text, QStringLiteral("Вывод записи\nВведите номер записи"));
    // The input box counts as a box itself, so one box means that no message followed.
    QCOMPARE(dialogs_.Boxes().size(), box.isEmpty() ? std::size_t{1} : std::size_t{2});
    if (!box.isEmpty()) {
        QCOMPARE(LastBox().text, box);
        // A message that starts with a quoted text is a conversion error; the one for a number out
        // of range is a plain notice.
        QCOMPARE(LastBox().type,
                 box.startsWith(u'\'') ? FakeDialogs::Type::Error : FakeDialogs::Type::Notify);
        QCOMPARE(LastBox().kind, TBoxKind::Plain);
    }
    QCOMPARE(NumbersShown(), numbers);
    if (numbers.size() == 1) {
        // Entries are numbered from 1 on screen and from 0 in the register.
        const int index = numbers.front().toInt() - 1;
        QCOMPARE(Cell(1, 1), FromCp1251(document_->Register()->GetModel(index)));
        QCOMPARE(Cell(1, 8), FromCp1251(document_->Register()->GetAdress(index)));
    }
    QCOMPARE(Cell(0, 0), QStringLiteral("№"));
    QCOMPARE(document_->Register()->Count(), 10);
    QVERIFY(document_->Saved());
    QVERIFY(!Action(*form_, u"ActionSave"_qs)->isEnabled());
    QCOMPARE(form_->PanelText(1), Entries(10));
}

void TestMainWindow::showAllAndShowRows() {
    WriteBase(kTenLines.mid(0, 3));
    Open();
    // ShowRows takes register indexes and keeps their order: {2, 0} gives the entries numbered 3
    // and 1.
    form_->ShowRows({2, 0}, QString());
    QCOMPARE(NumbersShown(), (QStringList{QStringLiteral("3"), QStringLiteral("1")}));
    QCOMPARE(Cell(1, 6), QStringLiteral("Ёлкин"));
    Action(*form_, u"ActionShowAll"_qs)->trigger();
    QCOMPARE(NumbersShown(),
             (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    QCOMPARE(Cell(0, 8), QStringLiteral("Адрес"));
    QVERIFY(dialogs_.Boxes().size() == 2);  // Show all asks nothing
    QVERIFY(document_->Saved());
}

void TestMainWindow::titleRowScrollsWithTheData() {
    // Thirty entries and the title row make rows 0 to 30, more than the table can show at once.
    WriteBase(kTenLines + kTenLines + kTenLines);
    ShowWindow();
    Open();
    form_->ShowAllEntries();
    QCOMPARE(Curtable(*form_)->rowAt(0), 0);
    Curtable(*form_)->scrollToBottom();
    // The titles are not a fixed header: scrolled to the bottom, the top line is a later row, and
    // the last line is row 30.
    QVERIFY(Curtable(*form_)->rowAt(0) > 0);
    QCOMPARE(Curtable(*form_)->rowAt(Curtable(*form_)->viewport()->height() - 1), 30);
}

// ---- Delete

void TestMainWindow::remove_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");       // -1: no question expected
    QTest::addColumn<QString>("removed");  // surname of the entry deleted, if any
    QTest::addColumn<bool>("changed");     // table refreshed and data marked unsaved
    QTest::addColumn<QString>("notice");

    // The answers go into an int column so that -1 can stand for "no question".
    const int yes = static_cast<int>(TAnswer::Yes);
    const int no = static_cast<int>(TAnswer::No);
    const int none = static_cast<int>(TAnswer::None);
    QTest::newRow("nominal: 2, Yes")
        << QStringLiteral("2") << yes << QStringLiteral("Сидоров") << true << QString();
    QTest::newRow("nominal: +3, Yes")
        << QStringLiteral("+3") << yes << QStringLiteral("Ёлкин") << true << QString();
    QTest::newRow("nominal: leading blank, Yes")
        << QStringLiteral(" 2") << yes << QStringLiteral("Сидоров") << true << QString();
    QTest::newRow("nominal: $A, Yes")
        << QStringLiteral("$A") << yes << QStringLiteral("Морозов") << true << QString();
    QTest::newRow("nominal: 1, Yes")
        << QStringLiteral("1") << yes << QStringLiteral("Иванов") << true << QString();
    // Answered No, the entry stays, but the table is filled and the data are marked unsaved all
    // the same.
    QTest::newRow("robustness: answered No")
        << QStringLiteral("2") << no << QString() << true << QString();
    // A closed box counts as No here, whereas Open goes on as after Yes.
    QTest::newRow("robustness: no answer")
        << QStringLiteral("2") << none << QString() << true << QString();
    QTest::newRow("robustness: cancelled") << QString() << -1 << QString() << false << QString();
    QTest::newRow("robustness: 0")
        << QStringLiteral("0") << -1 << QString() << false << NotFound(10);
    QTest::newRow("robustness: Count + 1")
        << QStringLiteral("11") << -1 << QString() << false << NotFound(10);
}

void TestMainWindow::remove() {
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, removed);
    QFETCH(bool, changed);
    QFETCH(QString, notice);
    WriteBase(kTenLines);
    Open();
    dialogs_.Clear();

    dialogs_.QueueInput(typed);
    // An answer is queued only where a question is expected. With the two checks after the
    // trigger, this catches both a question left out and one too many.
    if (answer >= 0) {
        dialogs_.QueueAnswer(static_cast<TAnswer>(answer));
    }
    Action(*form_, u"ActionDelete"_qs)->trigger();
    QVERIFY(dialogs_.AllAnswersUsed());
    QCOMPARE(dialogs_.Unexpected(), 0);
    QCOMPARE(dialogs_.Boxes().front().text, QStringLiteral("Удалить запись\nВведите номер записи"));
    if (answer >= 0) {
        QCOMPARE(LastBox().type, FakeDialogs::Type::Ask);
        QCOMPARE(LastBox().kind, TBoxKind::Plain);
        // The question repeats what was typed, not the number read from it: "$A" and " 2" appear
        // as they stand.
        QCOMPARE(LastBox().text,
                 QStringLiteral("Вы уверены что хотите удалить запись номер ") + typed + u'?');
    }
    if (!notice.isEmpty()) {
        QCOMPARE(LastBox().text, notice);
        QCOMPARE(LastBox().type, FakeDialogs::Type::Notify);
    }
    // A cancelled input ends the command with no box but its own.
    if (answer < 0 && notice.isEmpty()) {
        QCOMPARE(dialogs_.Boxes().size(), std::size_t{1});
    }

    const int count = removed.isEmpty() ? 10 : 9;
    QCOMPARE(document_->Register()->Count(), count);
    QCOMPARE(form_->PanelText(1), Entries(count));
    for (int i = 0; i < count; ++i) {
        // Where nothing is removed the name is empty, and as all ten entries have a surname, the
        // loop then passes.
        QVERIFY(FromCp1251(document_->Register()->GetSurname(i)) != removed);
    }
    // Open leaves the table with its titles alone, so one row means Delete did not touch it; a
    // refresh gives all entries and the titles.
    QCOMPARE(form_->TableModel().rowCount(), changed ? count + 1 : 1);
    if (changed) {
        // The last row carries the new count, so the entries after the deleted one have moved up
        // and been renumbered.
        QCOMPARE(Cell(count, 0), QString::number(count));
    }
    QCOMPARE(document_->Saved(), !changed);
    QCOMPARE(Action(*form_, u"ActionSave"_qs)->isEnabled(), changed);
}

void TestMainWindow::removeOfTheOnlyEntry() {
    WriteBase(kTenLines.mid(0, 1));
    Open();
    dialogs_.QueueInput(QStringLiteral("1"));
    dialogs_.QueueAnswer(TAnswer::Yes);
    Action(*form_, u"ActionDelete"_qs)->trigger();
    QCOMPARE(document_->Register()->Count(), 0);
    // An empty register still shows its titles.
    QCOMPARE(form_->TableModel().rowCount(), 1);
    QCOMPARE(Cell(0, 0), QStringLiteral("№"));
    QCOMPARE(form_->PanelText(1), Entries(0));
}

void TestMainWindow::removeConversionErrorKeepsPanel() {
    WriteBase(kTenLines);
    Open();
    // An entry the panel does not know of yet shows whether the panel is rewritten.
    auto grown = std::make_unique<Torvel>(*document_->Register());
    grown->Add({});
    // Puts the longer register in behind the window's back: it now has 11 entries while the panel
    // still says 10.
    InstallRegister(*document_, std::move(grown));
    dialogs_.Clear();
    dialogs_.QueueInput(QStringLiteral("abc"));
    Action(*form_, u"ActionDelete"_qs)->trigger();
    QCOMPARE(dialogs_.Texts().back(), QStringLiteral("'abc' is not a valid integer value."));
    QCOMPARE(LastBox().type, FakeDialogs::Type::Error);
    // The failed conversion ends the command before the panel is written, so the old number stays.
    QCOMPARE(form_->PanelText(1), Entries(10));
    QVERIFY(document_->Saved());

    // A cancelled input does reach the writing of the panel, which now shows 11 although nothing
    // was deleted.
    dialogs_.QueueInput(QString());
    Action(*form_, u"ActionDelete"_qs)->trigger();
    QCOMPARE(form_->PanelText(1), Entries(11));
}

// ---- Save

void TestMainWindow::saveWritesFilesAndDisablesItself() {
    WriteBase(kTenLines.mid(0, 3));
    Open();
    QVERIFY(!Action(*form_, u"ActionSave"_qs)->isEnabled());
    dialogs_.QueueInput(QStringLiteral("1"));
    dialogs_.QueueAnswer(TAnswer::Yes);
    Action(*form_, u"ActionDelete"_qs)->trigger();
    QVERIFY(Action(*form_, u"ActionSave"_qs)->isEnabled());
    dialogs_.Clear();

    Action(*form_, u"ActionSave"_qs)->trigger();
    QVERIFY(dialogs_.Boxes().empty());
    QVERIFY(!Action(*form_, u"ActionSave"_qs)->isEnabled());
    QVERIFY(document_->Saved());
    // The titles and the two entries left of three.
    QCOMPARE(form_->TableModel().rowCount(), 3);

    QFile base(QStringLiteral("baza.txt"));
    QVERIFY(base.open(QIODevice::ReadOnly));
    // The saved text has the letter case the register gives it. An empty colour leaves two blanks
    // in a row and an empty address a blank at the end, so that the fields keep their places when
    // read again.
    const std::string expected =
        W(QStringLiteral("ГАЗ-3110  Е789КМ 77 2007 Сидоров Алексей Ул. Тверская 8\r\n"
                         "УАЗ-469 Хаки Н678ХА 40 2008 Ёлкин Пётр \r\n"));
    QCOMPARE(base.readAll(), QByteArray::fromStdString(expected));
    // The record file shrinks with the register: 516 bytes for the two entries left.
    QCOMPARE(QFileInfo(QStringLiteral("typefile")).size(), 2 * 258);

    // A disabled Save cannot be given; closing right after a Save asks nothing.
    Action(*form_, u"ActionSave"_qs)->trigger();
    // trigger() on a disabled action does nothing, so no box can come of it.
    QVERIFY(dialogs_.Boxes().empty());
    QVERIFY(form_->close());
    QVERIFY(dialogs_.Boxes().empty());
}

void TestMainWindow::saveFailureKeepsSaveEnabled() {
    const QByteArray before = OpenAndChangeTheRegister();
    QFile base(QStringLiteral("baza.txt"));
    QVERIFY(QFile::remove(QStringLiteral("typefile")));
    // The record file made by Open gives way to a folder of the same name, so that Save cannot
    // write its records.
    QVERIFY(QDir().mkdir(QStringLiteral("typefile")));
    dialogs_.Clear();

    Action(*form_, u"ActionSave"_qs)->trigger();
    QCOMPARE(dialogs_.Boxes().size(), std::size_t{1});
    QCOMPARE(LastBox().type, FakeDialogs::Type::Error);
    QVERIFY(LastBox().text.endsWith(u'.'));
    QVERIFY(Action(*form_, u"ActionSave"_qs)->isEnabled());
    QVERIFY(!document_->Saved());
    QVERIFY(base.open(QIODevice::ReadOnly));
    // The failure with the records must leave the register itself unwritten, and the change stays
    // in memory for another try.
    QCOMPARE(base.readAll(), before);
}

void TestMainWindow::saveAsksBeforeReplacingAFileChangedElsewhere() {
    WriteBase(kTenLines.mid(0, 3));
    Open();
    dialogs_.QueueInput(QStringLiteral("1"));
    dialogs_.QueueAnswer(TAnswer::Yes);
    Action(*form_, u"ActionDelete"_qs)->trigger();
    // Four other entries, so neither the content nor the number of lines agrees with what this
    // program loaded.
    WriteBase(kTenLines.mid(5, 4));  // another copy of the program has saved meanwhile
    const QByteArray theirs = BaseBytes();
    dialogs_.Clear();

    dialogs_.QueueAnswer(TAnswer::No);
    Action(*form_, u"ActionSave"_qs)->trigger();
    QCOMPARE(dialogs_.Texts(), QStringList{kAskReplaceChanged});
    QCOMPARE(LastBox().kind, TBoxKind::Warning);
    // No keeps the other program's file whole, and the data here stay unsaved, so Save can be
    // given again.
    QCOMPARE(BaseBytes(), theirs);
    QVERIFY(Action(*form_, u"ActionSave"_qs)->isEnabled());
    QVERIFY(!document_->Saved());

    dialogs_.QueueAnswer(TAnswer::Yes);
    Action(*form_, u"ActionSave"_qs)->trigger();
    // Clear was not called between the two saves, so the list holds the question of each.
    QCOMPARE(dialogs_.Texts(), QStringList({kAskReplaceChanged, kAskReplaceChanged}));
    // The first entry was deleted here, so the second, "ГАЗ-3110", now begins the file in place of
    // the other program's lines.
    QVERIFY(BaseBytes().startsWith(QByteArray::fromStdString(W(QStringLiteral("ГАЗ-3110")))));
    QVERIFY(document_->Saved());

    // Its own save is what this copy knows now; a vanished file is simply written again.
    document_->MarkUnsaved();
    // MarkUnsaved is what lets Save be given again without a change to the entries. The file is as
    // this program last wrote it, so nothing is asked.
    Action(*form_, u"ActionSave"_qs)->trigger();
    QVERIFY(QFile::remove(QStringLiteral("baza.txt")));
    document_->MarkUnsaved();
    Action(*form_, u"ActionSave"_qs)->trigger();
    // Still the two earlier questions: neither the save over its own file nor the one after the
    // removal added a box.
    QCOMPARE(dialogs_.Boxes().size(), std::size_t{2});
    QVERIFY(document_->Saved());
    // Each entry ends in CR LF, so two of them mean both remaining entries were written.
    QCOMPARE(BaseBytes().count("\r\n"), 2);
    QVERIFY(dialogs_.AllAnswersUsed());
}

void TestMainWindow::saveStoppedByTheUserLeavesTheFilesAndTheDataUnsaved() {
    const QByteArray before = OpenAndChangeTheRegister();
    QFile base(QStringLiteral("baza.txt"));
    ShowWindow();
    dialogs_.Clear();
    {
        CancelInTheMiddle calls(form_.get());
        // Replaces the system calls for this block alone; the files are read again below by the
        // ordinary ones.
        const TSysCallsOverride use(calls);
        Action(*form_, u"ActionSave"_qs)->trigger();
        QVERIFY(calls.Clicked());
    }
    // The user stopped the work, so there is no error to report.
    QVERIFY(dialogs_.Boxes().empty());
    QVERIFY(Action(*form_, u"ActionSave"_qs)->isEnabled());
    QVERIFY(!document_->Saved());
    QVERIFY(base.open(QIODevice::ReadOnly));
    QCOMPARE(base.readAll(), before);
    // Still the ten records written by Open; nine would mean that the stopped Save had replaced
    // them.
    QCOMPARE(QFileInfo(QStringLiteral("typefile")).size(), 10 * 258);
    // Beside the register only its lock and its journal of changes; no temporary file.
    QStringList files = QDir().entryList(QDir::Files | QDir::Hidden);
    // Both names begin with a dot, which is why hidden files are listed. Any other name left over,
    // such as that of a half-written file, fails the comparison.
    files.removeAll(QStringLiteral(".baza.txt.lock"));
    files.removeAll(QStringLiteral(".baza.txt.journal"));
    QCOMPARE(files, (QStringList{QStringLiteral("baza.txt"), QStringLiteral("typefile")}));
}

// ---- closing

void TestMainWindow::closing_data() {
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::newRow("nominal: saved, nothing asked") << false << -1 << true;
    QTest::newRow("nominal: unsaved, Yes") << true << static_cast<int>(TAnswer::Yes) << true;
    QTest::newRow("nominal: unsaved, No") << true << static_cast<int>(TAnswer::No) << false;
    // A box closed without an answer lets the window close, as Yes does.
    QTest::newRow("robustness: unsaved, no answer")
        << true << static_cast<int>(TAnswer::None) << true;
}

void TestMainWindow::closing() {
    QFETCH(bool, changed);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    // close() reports on a visible window here, so that isVisible() afterwards tells whether it
    // really went.
    ShowWindow();
    if (changed) {
        // No register is needed for the question: the mark alone brings it up.
        document_->MarkUnsaved();
    }
    if (answer >= 0) {
        dialogs_.QueueAnswer(static_cast<TAnswer>(answer));
    }
    QCOMPARE(form_->close(), closes);
    QCOMPARE(form_->isVisible(), !closes);
    QCOMPARE(dialogs_.Texts(), answer >= 0 ? QStringList{kAskLeave} : QStringList{});
    if (answer >= 0) {
        QCOMPARE(dialogs_.Boxes().front().kind, TBoxKind::Warning);
    }
    QVERIFY(!QFile::exists(QStringLiteral("baza.txt")));  // nothing is written on the way out
    if (!closes) {
        // A refusal is not remembered: the next attempt to close asks again.
        dialogs_.QueueAnswer(TAnswer::No);
        QVERIFY(!form_->close());
        QCOMPARE(dialogs_.Texts().size(), 2);
    }
}

void TestMainWindow::exitItemAsksTheSameQuestion() {
    ShowWindow();
    document_->MarkUnsaved();
    dialogs_.QueueAnswer(TAnswer::No);
    // Exit goes through the same question as the close button: No keeps the window open, Yes
    // closes it.
    Action(*form_, u"NExit"_qs)->trigger();
    QVERIFY(form_->isVisible());
    QCOMPARE(dialogs_.Texts(), QStringList{kAskLeave});
    dialogs_.QueueAnswer(TAnswer::Yes);
    Action(*form_, u"NExit"_qs)->trigger();
    QVERIFY(!form_->isVisible());
}

// ---- keys and the inert main window

void TestMainWindow::shortcutsOfDisabledActionsDoNothing() {
    FakeToolWindow add(*document_, *form_, dialogs_), edit(*document_, *form_, dialogs_),
        search(*document_, *form_, dialogs_), sort(*document_, *form_, dialogs_);
    // The main window keeps these pointers, but the tool windows are locals of the test, so they
    // are taken back at the end, before cleanup releases the main window.
    form_->SetToolWindows(&add, &edit, &search, &sort);
    // The file is there but not opened, so it is the disabled state of the commands that keeps the
    // keys from working.
    WriteBase(kTenLines);
    ShowWindow();
    const QList<QKeyCombination> keys{Qt::CTRL | Qt::Key_S,        Qt::CTRL | Qt::Key_A,
                                      Qt::CTRL | Qt::Key_E,        Qt::CTRL | Qt::Key_D,
                                      Qt::CTRL | Qt::Key_P,        Qt::SHIFT | Qt::CTRL | Qt::Key_P,
                                      QKeyCombination(Qt::Key_F1), QKeyCombination(Qt::Key_F2)};
    for (const QKeyCombination key : keys) {
        QTest::keyClick(form_.get(), key.key(), key.keyboardModifiers());
    }
    QVERIFY(dialogs_.Boxes().empty());
    // One sum for all four is enough, as the counts never go down by themselves.
    QCOMPARE(add.opened + edit.opened + search.opened + sort.opened, 0);

    // Ctrl+O is enabled and works from the keyboard.
    dialogs_.QueueAnswer(TAnswer::No);
    // The same way of sending a key does reach an enabled command, so the silence above is not due
    // to a window that gets no keys.
    QTest::keyClick(form_.get(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(dialogs_.Texts(), QStringList{kAskLoad});
    form_->SetToolWindows(nullptr, nullptr, nullptr, nullptr);
}

void TestMainWindow::toolWindowMakesMainWindowInert() {
    FakeToolWindow add(*document_, *form_, dialogs_), edit(*document_, *form_, dialogs_),
        search(*document_, *form_, dialogs_), sort(*document_, *form_, dialogs_);
    form_->SetToolWindows(&add, &edit, &search, &sort);
    WriteBase(kTenLines);
    ShowWindow();
    Open();
    dialogs_.Clear();

    struct Opening {
        QKeyCombination key;
        FakeToolWindow* window;
    };
    const Opening openings[] = {{Qt::CTRL | Qt::Key_A, &add},
                                {Qt::CTRL | Qt::Key_E, &edit},
                                {QKeyCombination(Qt::Key_F1), &search},
                                {QKeyCombination(Qt::Key_F2), &sort}};
    for (const Opening& opening : openings) {
        Curtable(*form_)->setFocus();  // the table must not swallow the keys
        // Sent to the main window itself, so the command is started by its shortcut and not by
        // calling the action.
        QTest::keyClick(form_.get(), opening.key.key(), opening.key.keyboardModifiers());
        QCOMPARE(opening.window->opened, 1);
        QVERIFY(opening.window->isVisible());
        // The tool window is an ordinary window, so the main one is kept from being used by being
        // disabled.
        QVERIFY(!form_->isEnabled());
        QVERIFY(QTest::qWaitForWindowActive(opening.window));

        // Keys pressed in the tool window or sent to the main window, the main window's
        // actions and its close button: nothing reacts.
        for (QWidget* target :
             {static_cast<QWidget*>(opening.window), static_cast<QWidget*>(form_.get())}) {
            QTest::keyClick(target, Qt::Key_P, Qt::ControlModifier);
            QTest::keyClick(target, Qt::Key_O, Qt::ControlModifier);
            QTest::keyClick(target, Qt::Key_D, Qt::ControlModifier);
            QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(target, Qt::Key_F2);
        }
        // Triggered directly, without key or mouse: the commands must be held back themselves, not
        // only the ways to reach them.
        Action(*form_, u"ActionShow"_qs)->trigger();
        Action(*form_, u"NExit"_qs)->trigger();
        // Button 5 belongs to Show, which would otherwise put up its input box.
        QTest::mouseClick(BitBtns(*form_)[5], Qt::LeftButton);
        // With unsaved data a close would normally ask. Here it must be refused without a
        // question, as no box is allowed to appear.
        document_->MarkUnsaved();
        QVERIFY(!form_->close());
        QVERIFY(form_->isVisible());
        QVERIFY(dialogs_.Boxes().empty());
        // Only the window under test has been opened, and once: Ctrl+A and F2 have not opened a
        // second one or the same one again.
        QCOMPARE(add.opened + edit.opened + search.opened + sort.opened, 1);

        QVERIFY(opening.window->close());
        QCOMPARE(opening.window->closed, 1);
        QVERIFY(form_->isEnabled());
        // Both counts start again from zero, so that the sum above is 1 in each round.
        opening.window->opened = 0;
        opening.window->closed = 0;
        form_->activateWindow();
        // The next round sends its key to the main window, which has to be active again for the
        // shortcut to work.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    // Enabled again, the commands answer their keys.
    dialogs_.QueueInput(QString());
    QTest::keyClick(form_.get(), Qt::Key_P, Qt::ControlModifier);
    // The single box is Show's input box, cancelled by the null string; none had been recorded
    // during the four rounds.
    QCOMPARE(dialogs_.Boxes().size(), std::size_t{1});
    form_->SetToolWindows(nullptr, nullptr, nullptr, nullptr);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
