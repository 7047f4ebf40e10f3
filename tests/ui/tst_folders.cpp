// Registers of other folders: the caption, the switch to another folder with unsaved data,
// the recent folders, and the copies Saves keep, restored and saved again.
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <memory>

#include "common/FullShelf.h"
#include "document/RegisterDocument.h"
#include "files/RegisterLock.h"
#include "os/SysCalls.h"
#include "registry/Change.h"
#include "support/FakeDialogs.h"
#include "support/Find.h"
#include "ui/dialogs/DialogQuestions.h"
#include "ui/main/MainWindow.h"
#include "ui/main/RecentFolders.h"
#include "ui/table/CurtableModel.h"

namespace {

const QString kAskLoad = QStringLiteral("Загрузить данные из файла \"baza.txt\"?");
// The comparisons are exact, so the line breaks and the carriage return belong to the expected
// text. Two tests use it: the switch itself and the table of questions.
const QString kAskOpenFolder = QStringLiteral(
    "Имеются не сохраненные данные!\n\n\rОткрыть другую папку? Не сохраненные данные будут "
    "потеряны.");
const QString kCaption = QStringLiteral("База данных ОРВЕЛ");
const QString kNotLoaded = QStringLiteral("Файл данных не загружен");
// Two entries here and one in the other register, so a count of 2 or 1 tells which file was
// loaded. The CRLF ends matter where a saved file is compared byte by byte.
const QByteArray kStartLines =
    "VAZ White A1 77 2008 Ivanov Ivan Lenina 5\r\n"
    "GAZ Black B2 50 2010 Petrov Petr Mira 1\r\n";
const QByteArray kOtherLines = "ZIL Blue C3 71 2006 Sidorov Oleg Tverskaya 8\r\n";

// Opened without the Text flag, so the CRLF ends reach the disk as given. A failed check returns
// from this helper only, and the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// An empty result means either an empty file or one that could not be opened. Relative paths go by
// the current directory, which init() makes the start folder.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// When the file's contents were saved, as a copy's name and the restore box tell it.
QDateTime Modified(const QString& path) {
    return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
}

}  // namespace

// Each test gets a temporary folder of its own with two registers in it, and builds the window
// itself with Build(), most often on the start folder. Questions are answered from a queue filled
// beforehand, so a test queues its answers before it triggers a command, then checks the boxes
// that were recorded.
class TestFolders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void captionNamesTheFolderOnlyAwayFromTheStart();
    void switchWithUnsavedData_data();
    void switchWithUnsavedData();
    void theNewFolderIsWhatOpenAndSaveWorkOn();
    void anotherFolderLeavesTheCommandsAsAfterStartUp();
    void recentFoldersKeepFiveAndDropOneThatHasGone();
    void restoredCopyIsUnsavedUntilSavedByteForByte();
    void questionBeforeGivingUpUnsavedDataSaysWhatFollows_data();
    void questionBeforeGivingUpUnsavedDataSaysWhatFollows();
    void aCopyThatCannotBeKeptIsNotedAndTheSaveSucceeds();

private:
    // An empty folder means the current directory, that is, the start folder.
    void Build(const QString& folder = {});
    void Open();
    void Save();
    QString startFolder() const { return root_->filePath(QStringLiteral("start")); }
    QString otherFolder() const { return root_->filePath(QStringLiteral("Папка Б 2")); }

    std::unique_ptr<QTemporaryDir> root_;
    QString previousDir_;
    FakeDialogs dialogs_;
    // Each of these three is built on the one before it, the first on dialogs_, so they must be
    // destroyed in the reverse order.
    std::unique_ptr<TDialogQuestions> questions_;
    std::unique_ptr<TRegisterDocument> document_;
    std::unique_ptr<TMainWindow> form_;
};

void TestFolders::initTestCase() {
    // Dates are compared as formatted text, so the zone is fixed to keep them independent of the
    // machine.
    qputenv("TZ", "UTC");
    // Remembered once, before the first init() moves the process into a temporary folder.
    previousDir_ = QDir::currentPath();
}

void TestFolders::init() {
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    // The user's settings live in the test's folder, never in the real ones.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       root_->filePath(QStringLiteral("settings")));
    QVERIFY(QDir().mkpath(startFolder()));
    // The name has Cyrillic letters and spaces, so every path through it also tests the conversion
    // to file system bytes and back.
    QVERIFY(QDir().mkpath(otherFolder()));
    WriteFile(startFolder() + QStringLiteral("/baza.txt"), kStartLines);
    WriteFile(otherFolder() + QStringLiteral("/baza.txt"), kOtherLines);
    QVERIFY(QDir::setCurrent(startFolder()));
    // The fake dialogs outlive a single test, so answers and boxes left by the previous one are
    // dropped here.
    dialogs_.Clear();
}

// The window goes before its document and the document before its questions. The process then
// leaves the temporary folder before that folder is deleted.
void TestFolders::cleanup() {
    form_.reset();
    document_.reset();
    questions_.reset();
    QVERIFY(QDir::setCurrent(previousDir_));
    root_.reset();
}

void TestFolders::Build(const QString& folder) {
    // The old window and document are gone before the questions they were built on are replaced.
    form_.reset();
    document_.reset();
    questions_ = std::make_unique<TDialogQuestions>(dialogs_);
    document_ =
        std::make_unique<TRegisterDocument>(*questions_, QFile::encodeName(folder).toStdString());
    form_ = std::make_unique<TMainWindow>(*document_, dialogs_);
}

// Queues one Yes for the question about loading, and a second when a register is already loaded.
// The check for unused answers fails if fewer questions came than were queued for.
void TestFolders::Open() {
    dialogs_.QueueAnswer(TAnswer::Yes);
    if (document_->Loaded()) {
        dialogs_.QueueAnswer(TAnswer::Yes);
    }
    Action(*form_, u"ActionOpen"_qs)->trigger();
    QVERIFY(dialogs_.AllAnswersUsed());
    QVERIFY(document_->Loaded());
}

void TestFolders::Save() {
    Action(*form_, u"ActionSave"_qs)->trigger();
    QVERIFY(document_->Saved());
}

void TestFolders::captionNamesTheFolderOnlyAwayFromTheStart() {
    Build();
    QCOMPARE(form_->windowTitle(), kCaption);
    // The start folder given by its full path counts as the start folder too, so the caption stays
    // bare. For another folder only the last part of the path is added.
    Build(startFolder());
    QCOMPARE(form_->windowTitle(), kCaption);
    Build(otherFolder());
    QCOMPARE(form_->windowTitle(), kCaption + QStringLiteral(" — Папка Б 2"));
}

void TestFolders::switchWithUnsavedData_data() {
    QTest::addColumn<TAnswer>("answer");
    QTest::addColumn<bool>("switches");
    QTest::newRow("Yes") << TAnswer::Yes << true;
    QTest::newRow("No") << TAnswer::No << false;
    // A box closed without an answer must count as No: the unsaved data stay.
    QTest::newRow("box closed (Cancel)") << TAnswer::None << false;
}

void TestFolders::switchWithUnsavedData() {
    QFETCH(TAnswer, answer);
    QFETCH(bool, switches);
    Build();
    Open();
    Action(*form_, u"ActionShowAll"_qs)->trigger();
    // Entries are numbered from 1, so this removes the VAZ line and leaves one unsaved change,
    // which the journal holds.
    document_->Apply(TChange::Delete(1));
    const QString journal = startFolder() + QStringLiteral("/.baza.txt.journal");
    QVERIFY(QFile::exists(journal));

    // Forgets the boxes Open() caused, so that the first box below is the warning about unsaved
    // data.
    dialogs_.Clear();
    dialogs_.QueueAnswer(answer);
    // A folder is queued only when the dialog for it should come; after No it would stay unused
    // and fail the check below.
    if (switches) {
        dialogs_.QueueFolder(otherFolder());
    }
    Action(*form_, u"ActionOpenFolder"_qs)->trigger();
    QVERIFY(dialogs_.AllAnswersUsed());
    QCOMPARE(dialogs_.Unexpected(), 0);
    QCOMPARE(dialogs_.Boxes().front().text, kAskOpenFolder);
    QCOMPARE(dialogs_.Boxes().front().kind, TBoxKind::Warning);

    // A second lock plays another program that wants the start folder's register. Taking it fails
    // while the document holds that register and succeeds once the document has moved away.
    TRegisterLock other;
    if (!switches) {
        QCOMPARE(dialogs_.Boxes().size(), std::size_t{1});  // no folder dialog
        QVERIFY(!document_->Saved());
        QCOMPARE(document_->Count(), 1);
        // The heading is a row too: one heading and the one entry left make 2. An empty table has
        // 1.
        QCOMPARE(form_->TableModel().rowCount(), 2);
        QCOMPARE(form_->windowTitle(), kCaption);
        QVERIFY(QFile::exists(journal));
        QVERIFY(!other.Take("baza.txt"));
        return;
    }
    // As after start-up, on the other folder's register; the start folder's journal and lock
    // are gone as on leaving, and its files untouched.
    QCOMPARE(dialogs_.Boxes().at(1).type, FakeDialogs::Type::Folder);
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(document_->Folder())), otherFolder());
    QVERIFY(!document_->Loaded());
    QVERIFY(document_->Saved());
    QCOMPARE(form_->TableModel().rowCount(), 1);
    QCOMPARE(form_->PanelText(0), kNotLoaded);
    QCOMPARE(form_->PanelText(1), QStringLiteral("Записей: 0"));
    QCOMPARE(form_->windowTitle(), kCaption + QStringLiteral(" — Папка Б 2"));
    for (QAction* action : ActionList1(*form_)->actions()) {
        QCOMPARE(action->isEnabled(), action->objectName() == u"ActionOpen"_qs);
    }
    QVERIFY(!Action(*form_, u"ActionRestoreBackup"_qs)->isEnabled());
    QVERIFY(!QFile::exists(journal));
    QVERIFY(other.Take("baza.txt"));
    // The deletion was given up with the switch, so both entries are still in the file.
    QCOMPARE(ReadFile(QStringLiteral("baza.txt")), kStartLines);
}

void TestFolders::theNewFolderIsWhatOpenAndSaveWorkOn() {
    Build();
    // Nothing is unsaved yet, so only the folder dialog needs an answer.
    dialogs_.QueueFolder(otherFolder());
    Action(*form_, u"ActionOpenFolder"_qs)->trigger();
    Open();
    QCOMPARE(document_->Count(), 1);
    TRegisterLock other;
    // The document now holds the lock in the other folder, while the one in the start folder is
    // free.
    QVERIFY(!other.Take(QFile::encodeName(otherFolder() + u"/baza.txt"_qs).toStdString()));
    QVERIFY(other.Take("baza.txt"));
    other.Release();

    document_->Apply(TChange::Delete(1));
    QVERIFY(QFile::exists(otherFolder() + u"/.baza.txt.journal"_qs));
    // Read before the Save, which rewrites the file and its time; the copy is named by when the
    // replaced contents were saved.
    const QDateTime written = Modified(otherFolder() + u"/baza.txt"_qs);
    Save();
    QCOMPARE(ReadFile(otherFolder() + u"/baza.txt"_qs), QByteArray());
    QCOMPARE(ReadFile(otherFolder() + u"/typefile"_qs), QByteArray());
    const QStringList copies = QDir(otherFolder() + u"/.orvel-backups"_qs).entryList(QDir::Files);
    QCOMPARE(copies,
             QStringList{u"baza-%1-1.txt"_qs.arg(written.toString(u"yyyy-MM-dd-HH-mm-ss"))});
    // Nothing of the other register reached the start folder (the lock file is the test's).
    QCOMPARE(QDir(startFolder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{u".baza.txt.lock"_qs, u"baza.txt"_qs}));
}

// Every command of the window, enabled or not, by its name.
static QStringList CommandStates(const QWidget& window) {
    QStringList states;
    for (const QAction* action : window.findChildren<QAction*>()) {
        // Actions without a name are left out, since nothing would identify them in the list.
        // Sorting makes two lists comparable whatever order the actions are found in.
        if (!action->objectName().isEmpty()) {
            states << action->objectName() + (action->isEnabled() ? u" on"_qs : u" off"_qs);
        }
    }
    states.sort();
    return states;
}

// After a register was loaded, shown and found in, another folder leaves only what start-up
// offers: nothing prints, exports or finds in a register that is not loaded.
void TestFolders::anotherFolderLeavesTheCommandsAsAfterStartUp() {
    Build();
    const QStringList atStart = CommandStates(*form_);
    Open();
    Action(*form_, u"ActionShowAll"_qs)->trigger();
    Action(*form_, u"ActionFind"_qs)->trigger();
    // Without a difference here, the equality after the switch would prove nothing.
    QVERIFY(CommandStates(*form_) != atStart);
    dialogs_.QueueFolder(otherFolder());
    Action(*form_, u"ActionOpenFolder"_qs)->trigger();
    QCOMPARE(CommandStates(*form_), atStart);
    QCOMPARE(form_->TableModel().rowCount(), 1);
}

void TestFolders::recentFoldersKeepFiveAndDropOneThatHasGone() {
    Build();
    QStringList made;
    // Six folders for a list of five: f6 to f2 remain, newest first, and f1 drops out.
    for (int i = 1; i <= 6; ++i) {
        made << root_->filePath(QStringLiteral("f%1").arg(i));
        QVERIFY(QDir().mkpath(made.back()));
        dialogs_.QueueFolder(made.back());
        Action(*form_, u"ActionOpenFolder"_qs)->trigger();
    }
    QMenu* recent = Menu(*form_, u"RecentFolders"_qs);
    // The menu fills its list when it is about to show; as it is not opened here, the signal is
    // sent by hand.
    emit recent->aboutToShow();
    QStringList shown;
    for (QAction* item : recent->actions()) {
        shown << item->text();
    }
    QCOMPARE(shown, (QStringList{made[5], made[4], made[3], made[2], made[1]}));

    // made[3] is f4, third in the list and so item 2. It is still listed, but in italics and with
    // something added after its path, until it is chosen.
    QVERIFY(QDir(made[3]).removeRecursively());
    emit recent->aboutToShow();
    QAction* gone = recent->actions().at(2);
    QVERIFY(gone->text().startsWith(made[3]));
    QVERIFY(gone->text() != made[3]);
    QVERIFY(gone->font().italic());
    dialogs_.Clear();
    gone->trigger();
    QCOMPARE(dialogs_.Boxes().size(), std::size_t{1});
    QCOMPARE(dialogs_.Boxes().front().kind, TBoxKind::Error);
    QVERIFY(dialogs_.Boxes().front().text.contains(made[3]));
    // The failed choice leaves the document where it was, in f6.
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(document_->Folder())), made[5]);

    emit recent->aboutToShow();
    shown.clear();
    for (QAction* item : recent->actions()) {
        shown << item->text();
    }
    // f4 has gone from the list and f1 does not come back to fill its place.
    QCOMPARE(shown, (QStringList{made[5], made[4], made[2], made[1]}));
    // A folder still there is chosen from the list.
    recent->actions().at(1)->trigger();
    // Item 1 of the shortened list is f5.
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(document_->Folder())), made[4]);
}

void TestFolders::restoredCopyIsUnsavedUntilSavedByteForByte() {
    Build();
    Open();
    // Each time is read before the next Save replaces the file. The first Save keeps a copy of the
    // loaded two entries, the second a copy of the one entry saved first.
    const QDateTime loaded = Modified(QStringLiteral("baza.txt"));
    document_->Apply(TChange::Delete(1));
    Save();
    const QByteArray firstSave = ReadFile(QStringLiteral("baza.txt"));
    const QDateTime firstSaved = Modified(QStringLiteral("baza.txt"));
    document_->Apply(TChange::Delete(1));
    Save();
    QCOMPARE(ReadFile(QStringLiteral("baza.txt")), QByteArray());

    dialogs_.Clear();
    // Choice 0 is the newest copy, the one with a single entry.
    dialogs_.QueueChoice(0);
    Action(*form_, u"ActionRestoreBackup"_qs)->trigger();
    QCOMPARE(dialogs_.Boxes().front().type, FakeDialogs::Type::Choice);
    // Each copy by when its contents were saved, newest first.
    const auto item = [](const QDateTime& saved, int entries) {
        return saved.toString(u"dd.MM.yyyy HH:mm:ss") + u" — записей: %1"_qs.arg(entries);
    };
    QCOMPARE(dialogs_.Boxes().front().text,
             u"Восстановить из копии\n"_qs + item(firstSaved, 1) + u'\n' + item(loaded, 2));
    QCOMPARE(dialogs_.Boxes().back().type, FakeDialogs::Type::Notify);
    // Shown and unsaved; the register's files as they were.
    QVERIFY(!document_->Saved());
    QCOMPARE(document_->Count(), 1);
    QCOMPARE(form_->TableModel().rowCount(), 2);
    QCOMPARE(form_->PanelText(1), QStringLiteral("Записей: 1"));
    QVERIFY(Action(*form_, u"ActionSave"_qs)->isEnabled());
    // The second Save left the file empty, and restoring does not write to it; only the Save below
    // does.
    QCOMPARE(ReadFile(QStringLiteral("baza.txt")), QByteArray());
    QVERIFY(!QFile::exists(QStringLiteral(".orvel-backups/typefile")));

    Save();
    QCOMPARE(ReadFile(QStringLiteral("baza.txt")), firstSave);
}

void TestFolders::questionBeforeGivingUpUnsavedDataSaysWhatFollows_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("question");  // %1: the other folder, %2: the copy's contents' date
    QTest::newRow("Открыть папку…") << u"ActionOpenFolder"_qs << kAskOpenFolder;
    QTest::newRow("Последние папки")
        << u"RecentFolders"_qs
        << u"Имеются не сохраненные данные!\n\n\rОткрыть папку %1? Не сохраненные данные будут "
           u"потеряны."_qs;
    QTest::newRow("Подключиться к серверу…")
        << u"ActionConnectServer"_qs
        << u"Имеются не сохраненные данные!\n\n\rПодключиться к серверу? Не сохраненные данные "
           u"будут потеряны."_qs;
    QTest::newRow("Восстановить из копии…")
        << u"ActionRestoreBackup"_qs
        << u"Имеются не сохраненные данные!\n\n\rЗаменить их данными копии от %2?"_qs;
}

// Answered No, each leaves the unsaved data as they were.
void TestFolders::questionBeforeGivingUpUnsavedDataSaysWhatFollows() {
    QFETCH(QString, command);
    QFETCH(QString, question);
    // Added beforehand so that the recent folders have an item to choose.
    TRecentFolders::Add(otherFolder());
    Build();
    Open();
    document_->Apply(TChange::Delete(1));
    // A copy to restore, dated by when its contents were saved.
    const QString copyDate =
        Modified(QStringLiteral("baza.txt")).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    Save();
    // The first deletion was saved and left a copy to restore; this second one is the unsaved
    // change, with no entries remaining.
    document_->Apply(TChange::Delete(1));
    dialogs_.Clear();
    dialogs_.QueueAnswer(TAnswer::No);
    if (command == u"RecentFolders"_qs) {
        QMenu* recent = Menu(*form_, command);
        emit recent->aboutToShow();
        recent->actions().front()->trigger();
    } else {
        dialogs_.QueueChoice(0);
        Action(*form_, command)->trigger();
    }
    // The last box is taken because restoring shows the list of copies before it asks. A dialog
    // opened in spite of the No would be last instead and fail the type check.
    const FakeDialogs::Box asked = dialogs_.Boxes().back();
    QCOMPARE(asked.type, FakeDialogs::Type::Ask);
    QCOMPARE(asked.kind, TBoxKind::Warning);
    // Replaced by hand rather than with arg(), which warns when a text has no marker, as the first
    // question has none.
    QCOMPARE(asked.text,
             QString(question).replace(u"%1"_qs, otherFolder()).replace(u"%2"_qs, copyDate));
    QVERIFY(!document_->Saved());
    QCOMPARE(document_->Count(), 0);
    QCOMPARE(dialogs_.Unexpected(), 0);
}

void TestFolders::aCopyThatCannotBeKeptIsNotedAndTheSaveSucceeds() {
    Build();
    Open();
    document_->Apply(TChange::Delete(1));
    TFullShelf full;
    {
        // The full disk lasts only for this block, so the later Save runs on the real system
        // calls.
        TSysCallsOverride calls(full);
        Save();
    }
    // The failure is told in the status bar alone, without a box.
    QCOMPARE(dialogs_.Unexpected(), 0);
    QCOMPARE(form_->PanelText(2), QStringLiteral("Резервная копия не сохранена: Disk full"));
    // What follows the first line break is the GAZ entry, the one left after the deletion.
    QCOMPARE(ReadFile(QStringLiteral("baza.txt")), kStartLines.mid(kStartLines.indexOf('\n') + 1));
    // The next Save keeps its copy, and the note goes.
    document_->Apply(TChange::Delete(1));
    Save();
    QCOMPARE(form_->PanelText(2), QString());
    // Only the second Save's copy is there; the failed one left no file behind.
    QCOMPARE(QDir(QStringLiteral(".orvel-backups")).entryList(QDir::Files).size(), 1);
}

QTEST_MAIN(TestFolders)
#include "tst_folders.moc"
