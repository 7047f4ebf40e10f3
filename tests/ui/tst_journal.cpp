// The change journal as the user meets it: a session killed in the middle comes back at the
// next Open, a journal of another "baza.txt" is set aside, and the journal follows Open,
// Save and leaving the program.
#include <fcntl.h>
#include <signal.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "common/BaseIdentityOnDisk.h"
#include "common/Cp1251Literal.h"
#include "files/Journal.h"
#include "files/JournalFormat.h"
#include "files/JournalOnDisk.h"
#include "os/InOutError.h"
#include "os/SysCalls.h"
#include "registry/AutoArray.h"
#include "registry/Change.h"
#include "support/FileBytes.h"
#include "support/Find.h"
#include "support/ProgramWindows.h"
#include "ui/common/ProgramFont.h"

namespace {

// The expected dialog texts are compared whole with what the fake dialogs recorded, so each must
// match to the character, down to the "\n\n\r" in the reload question.
const QString kAskLoad = QStringLiteral("Загрузить данные из файла \"baza.txt\"?");
const QString kAskReload = QStringLiteral("Файл данных уже импортирован!\n\n\rПерезагрузить?");
const QString kFileAdded = QStringLiteral("Файл добавлен.");
// A bare name, found through the current folder, which init() points at the temporary one. The
// leading dot makes the file hidden, so a directory listing finds it or its set-aside copies only
// with QDir::Hidden.
const QString kJournal = QStringLiteral(".baza.txt.journal");
// These arguments turn this same executable into a child session instead of a test run; main()
// looks for them before QtTest sees the command line.
const char* const kSessionArgument = "--session-until-killed";
const char* const kRestoreSessionArgument = "--restore-session-until-killed";

// The time is shown to the minute and is that of the journal's last modification. Callers read it
// from the file before Open, because Open may remove, rename or rewrite the journal.
QString AskRestore(int records, const QDateTime& when) {
    return QStringLiteral(
               "Найдены несохранённые изменения (записей в журнале: %1) от %2.\n\n"
               "Восстановить их?")
        .arg(records)
        .arg(when.toString(u"dd.MM.yyyy HH:mm"));
}

// Here "records" counts the readable changes at the beginning and "unreadable" the ones from the
// damage on: with 20 changes and the 11th spoilt, both are 10.
QString AskRestoreDamaged(int records, const QDateTime& when, int unreadable,
                          const QString& aside) {
    return QStringLiteral(
               "Найдены несохранённые изменения (записей в журнале: %1) от %2, но журнал "
               "повреждён: не удалось прочитать записей, следующих за ними: %3.\n\n"
               "Весь журнал сохранён в файле \"%4\".\n\nВосстановить прочитанные изменения?")
        .arg(records)
        .arg(when.toString(u"dd.MM.yyyy HH:mm"))
        .arg(unreadable)
        .arg(aside);
}

// Shown in status bar panel 2 while changes are accepted without a journal. An empty panel is the
// opposite sign, and the tests check for it once the journal is written again.
const QString kUnprotected = QStringLiteral("Изменения не защищены от сбоя");

// The changes in the journal as it lies on disk, whoever holds it.
std::vector<TChange> JournalChanges() {
    const QByteArray bytes = FileBytes(kJournal);
    const auto contents = ParseJournal(std::string_view(bytes.constData(), bytes.size()));
    return contents ? contents->changes : std::vector<TChange>{};
}

// Real system calls, except that no new file can be made and, where asked, every write to
// a file and its taking back fail.
struct TFailingCalls : TSysCalls {
    bool noNewFiles = false;
    bool writesFail = false;
    int Open(const char* path, int flags, mode_t mode) override {
        // Only an open that may create a file is refused; files already there still open for
        // reading and writing, as in a folder without write permission. EACCES is what the message
        // "File access denied" in the test comes from.
        if (noNewFiles && (flags & O_CREAT) != 0) {
            errno = EACCES;
            return -1;
        }
        return TSysCalls::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void* bytes, std::size_t size) override {
        // The comma expression sets errno first and then yields -1, the way a failing system call
        // reports itself.
        return writesFail ? (errno = EIO, -1) : TSysCalls::Write(fd, bytes, size);
    }
    int Ftruncate(int fd, off_t length) override {
        // Truncation fails together with writing because cutting the file back is how a
        // half-written record would be removed; with both broken the journal cannot return to its
        // former state.
        return writesFail ? (errno = EIO, -1) : TSysCalls::Ftruncate(fd, length);
    }
};

// The replies are queued before the trigger because the dialogs take them while the action runs.
// Numbers count from 1 as on screen, so DeleteNumber(program, 1) leaves TChange::Delete(1) in the
// journal.
void DeleteNumber(ProgramWindows& program, int number) {
    program.dialogs.QueueInput(QString::number(number));
    program.dialogs.QueueAnswer(TAnswer::Yes);
    Action(program.Form1, u"ActionDelete"_qs)->trigger();
}

void DeleteFirst(ProgramWindows& program) {
    DeleteNumber(program, 1);
}

template <typename T>
T* Child(QWidget& window, const QString& name) {
    // findChild gives null when no child of that type has the name, and callers use the result at
    // once, so names here must follow the windows' object names.
    return window.findChild<T*>(name);
}

// The value at index i goes into the field numbered i + 1: the first into Edit1, the eighth into
// Edit8.
void FillFields(QWidget& window, const QStringList& values) {
    for (int i = 0; i < values.size(); ++i) {
        Child<QLineEdit>(window, u"Edit%1"_qs.arg(i + 1))->setText(values[i]);
    }
}

// A program with a register already loaded asks about reloading before it asks about loading,
// hence the extra Yes. No reply is queued for an offer to restore, so tests that expect one queue
// their replies themselves and trigger ActionOpen directly.
void Open(ProgramWindows& program) {
    if (program.document.Loaded()) {
        program.dialogs.QueueAnswer(TAnswer::Yes);
    }
    program.dialogs.QueueAnswer(TAnswer::Yes);
    Action(program.Form1, u"ActionOpen"_qs)->trigger();
}

// Open, Add, Edit, Delete and Sort through the windows, as a user gives them.
bool RunCommands(ProgramWindows& program) {
    Open(program);

    Action(program.Form1, u"ActionAdd"_qs)->trigger();
    FillFields(program.Form2, {u"зил-130"_qs, u"зелёный"_qs, u"м222но"_qs, u"78"_qs, u"2011"_qs,
                               u"абрамов"_qs, u"олег"_qs, u"ул. садовая, 2"_qs});
    QTest::mouseClick(Child<QPushButton>(program.Form2, u"Button1"_qs), Qt::LeftButton);

    Action(program.Form1, u"ActionEdit"_qs)->trigger();
    // Tab moves the focus with its events only in an active window, and leaving the number field
    // is what brings the entry's values into the form.
    if (!QTest::qWaitForWindowActive(&program.Form3)) {
        return false;
    }
    auto* number = Child<QLineEdit>(program.Form3, u"Edit9"_qs);
    number->setText(u"2"_qs);
    QTest::keyClick(number, Qt::Key_Tab);
    auto* model = Child<QLineEdit>(program.Form3, u"Edit1"_qs);
    // FORD in Edit1 shows that entry 2 has been filled in. Typing into Edit2 and Edit7 before that
    // would risk having the loaded values written over the new ones.
    if (!QTest::qWaitFor([model] { return model->text() == u"FORD"_qs; })) {
        return false;
    }
    Child<QLineEdit>(program.Form3, u"Edit2"_qs)->setText(u"чёрный"_qs);
    Child<QLineEdit>(program.Form3, u"Edit7"_qs)->setText(u"павел"_qs);
    QTest::mouseClick(Child<QPushButton>(program.Form3, u"Button1"_qs), Qt::LeftButton);

    program.dialogs.QueueInput(u"1"_qs);
    program.dialogs.QueueAnswer(TAnswer::Yes);
    Action(program.Form1, u"ActionDelete"_qs)->trigger();

    Action(program.Form1, u"ActionSort"_qs)->trigger();
    QTest::mouseClick(Child<QRadioButton>(program.Form5, u"RadioButton4"_qs), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(program.Form5, u"Button1"_qs), Qt::LeftButton);
    // A false result ends the child before it says "ready", so a session that did not reach the
    // intended unsaved state, or met a dialog nobody expected, fails the parent test.
    return program.document.Register() && program.document.Register()->Count() == 3 &&
           !program.document.Saved() && program.dialogs.Unexpected() == 0 &&
           program.dialogs.AllAnswersUsed();
}

// Open, Save twice (the first entry deleted before each), restore the older of the two copies
// (the three entries of the Open) and delete its last and its first entry.
bool RunRestoreCommands(ProgramWindows& program) {
    Open(program);
    for (int save = 0; save < 2; ++save) {
        DeleteFirst(program);
        Action(program.Form1, u"ActionSave"_qs)->trigger();
    }
    program.dialogs.QueueChoice(1);
    Action(program.Form1, u"ActionRestoreBackup"_qs)->trigger();
    // The last entry goes first so that it still has number 3; after deleting entry 1 it would
    // have number 2.
    DeleteNumber(program, 3);
    DeleteFirst(program);
    return program.document.Count() == 1 && program.Form1.PanelText(2).isEmpty() &&
           program.dialogs.Unexpected() == 0 && program.dialogs.AllAnswersUsed();
}

// The program in a child process: the commands, then "ready", then nothing until killed.
int RunSessionUntilKilled(int argc, char** argv, bool (*commands)(ProgramWindows&)) {
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    UseProgramFont();
    ProgramWindows program;
    program.Form1.ShowCentred();
    if (!commands(program)) {
        return 2;
    }
    QFile out;
    // The flush is needed because output to a pipe is buffered: without it the parent would wait
    // for a word still held in this process. The 6 is the length of "ready" with its newline.
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write("ready\n") != 6 || !out.flush()) {
        return 3;
    }
    // The event loop keeps the process alive with its journal in use. SIGKILL cannot be caught, so
    // no destructor and no closing code runs and the journal stays exactly as the last change left
    // it.
    return QApplication::exec();  // until SIGKILL
}

}  // namespace

// Each test works in a new temporary folder that is also the current one, with a new copy of
// "baza.txt" and new program windows. Crashes are made in two ways: a child process runs real
// commands and is killed, or LeaveJournal() writes the journal directly. The tests then trigger
// Open with queued replies and compare the recorded dialogs, the register and the bytes on disk.
class TestJournal : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseProgramFont(); }
    void init();
    void cleanup();

    void killedSessionComesBackOnYes_data();
    void killedSessionComesBackOnYes();
    void killedSessionAnsweredNoLeavesTheFileAsItWas();
    void journalOfAnotherBaseIsSetAsideAndReportedOnce();
    void unusableJournalIsSetAside();
    void journalWithoutChangesGoesWithoutAWord();
    void reloadDropsTheJournalOfThisRun();
    void saveEmptiesTheJournalAndAFailedSaveKeepsIt();
    void leaving_data();
    void leaving();
    void changesGoOnWhereTheJournalCannotBeMade();
    void changeWhoseRecordCannotBeTakenBackIsRefusedAndTheJournalStartsAfresh();
    void damagedJournalIsSetAsideWholeBeforeItsBeginningIsOffered_data();
    void damagedJournalIsSetAsideWholeBeforeItsBeginningIsOffered();
    void journalWithBytesButNoReadableChangeIsSetAside();
    void journalOfARunningCopyIsLeftAlone();
    void leftoversOfAnInterruptedSaveGoAtOpen();
    void restoredCopyAndTheChangesAfterItComeBackAfterAKill();

private:
    // The checks inside this helper and KillSessionAt() return from the helper alone, not from the
    // test that called it. A caller that goes on to use the process has to ask
    // QTest::currentTestFailed() first.
    void StartSession(QProcess& session, const QString& folder,
                      const char* argument = kSessionArgument);
    void KillSessionAt(const QString& folder, const char* argument = kSessionArgument);
    // A journal as a crashed run leaves it: the given changes for "baza.txt" as it is now.
    void LeaveJournal(const std::vector<TChange>& changes);

    // The folder to go back to; the temporary one cannot stay current once it is deleted.
    QString startDir_;
    std::unique_ptr<QTemporaryDir> dir_;
    // Held by pointer so that a test can replace it in the middle and so play a later run of the
    // program.
    std::unique_ptr<ProgramWindows> program_;
};

void TestJournal::init() {
    startDir_ = QDir::currentPath();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Changing the folder comes before writing "baza.txt" because the file names here and in the
    // program are relative; in the other order the fixture would land in the folder the tests were
    // started from.
    QVERIFY(QDir::setCurrent(dir_->path()));
    QFile base(u"baza.txt"_qs);
    QVERIFY(base.open(QIODevice::WriteOnly));
    base.write(Fixture("flow_baza.txt"));
    base.close();
    program_ = std::make_unique<ProgramWindows>();
}

// The order matters: the windows go first, while the folder they work in still exists, then the
// current folder is changed back, and last the temporary folder is deleted.
void TestJournal::cleanup() {
    program_.reset();
    QVERIFY(QDir::setCurrent(startDir_));
    dir_.reset();
}

void TestJournal::StartSession(QProcess& session, const QString& folder, const char* argument) {
    session.setWorkingDirectory(folder);
    session.setProgram(QCoreApplication::applicationFilePath());
    session.setArguments({QString::fromLatin1(argument)});
    // The child's error output goes straight to that of the test, where it can be read, while
    // standard output stays apart and holds nothing but the expected "ready".
    session.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    session.start();
    QVERIFY(session.waitForStarted());
    QByteArray said;
    // Output may arrive in pieces, so it is collected until the word is complete. The second
    // condition ends the wait when the child exits early; the text is then not "ready" and the
    // comparison below fails.
    while (!said.contains("ready\n") && session.state() == QProcess::Running) {
        session.waitForReadyRead(1000);
        said += session.readAllStandardOutput();
    }
    QCOMPARE(said, QByteArray("ready\n"));
}

void TestJournal::KillSessionAt(const QString& folder, const char* argument) {
    QProcess session;
    StartSession(session, folder, argument);
    // Without this return a failed start would lead to kill() with process id 0, which QProcess
    // gives when nothing is running, and that sends SIGKILL to the whole process group, the test
    // included.
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(::kill(static_cast<pid_t>(session.processId()), SIGKILL), 0);
    QVERIFY(session.waitForFinished());
    // Qt reports death by a signal as CrashExit, so this rules out a child that ended by itself.
    QCOMPARE(session.exitStatus(), QProcess::CrashExit);
}

// The journal is tied to "baza.txt" as it is at the moment of the call, so a test that needs a
// mismatch changes the file afterwards. The TJournal object is gone on return, and the file stays
// behind as it would after a crash.
void TestJournal::LeaveJournal(const std::vector<TChange>& changes) {
    TJournal journal(JournalName("baza.txt"));
    journal.Begin(BaseIdentityOnDisk("baza.txt"));
    for (const TChange& change : changes) {
        journal.Append(change);
    }
}

void TestJournal::killedSessionComesBackOnYes_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("nominal: Yes") << static_cast<int>(TAnswer::Yes);
    // Closing the question is not a refusal: the row expects the same result as Yes, since
    // dropping the journal would lose the changes for good.
    QTest::newRow("robustness: closed without an answer keeps the changes")
        << static_cast<int>(TAnswer::None);
}

void TestJournal::killedSessionComesBackOnYes() {
    QFETCH(int, answer);
    KillSessionAt(dir_->path());
    // The killed session never saved, so the file has to be untouched; whatever comes back below
    // can come only from the journal.
    QCOMPARE(FileBytes(u"baza.txt"_qs), Fixture("flow_baza.txt"));
    const QDateTime changed = QFileInfo(kJournal).lastModified();

    program_->dialogs.QueueAnswer(TAnswer::Yes);
    program_->dialogs.QueueAnswer(static_cast<TAnswer>(answer));
    Action(program_->Form1, u"ActionOpen"_qs)->trigger();
    QCOMPARE(program_->dialogs.Texts(),
             (QStringList{kAskLoad, kFileAdded, AskRestore(4, changed)}));
    QCOMPARE(program_->dialogs.Boxes().back().kind, TBoxKind::Plain);
    QVERIFY(program_->dialogs.AllAnswersUsed());
    // Three entries would also be the count of the untouched file. It is the enabled Save, the
    // unsaved state and the saved bytes compared below that prove the changes were applied.
    QCOMPARE(program_->Form1.PanelText(1), u"Записей: 3"_qs);
    QVERIFY(Action(program_->Form1, u"ActionSave"_qs)->isEnabled());
    QVERIFY(!program_->document.Saved());

    Action(program_->Form1, u"ActionSave"_qs)->trigger();
    QCOMPARE(FileBytes(u"baza.txt"_qs), Fixture("journal_saved_baza.txt"));
    QVERIFY(!QFileInfo::exists(kJournal));
    QCOMPARE(program_->dialogs.Unexpected(), 0);
}

void TestJournal::killedSessionAnsweredNoLeavesTheFileAsItWas() {
    KillSessionAt(dir_->path());
    const QDateTime changed = QFileInfo(kJournal).lastModified();

    program_->dialogs.QueueAnswer(TAnswer::Yes);
    program_->dialogs.QueueAnswer(TAnswer::No);
    Action(program_->Form1, u"ActionOpen"_qs)->trigger();
    QCOMPARE(program_->dialogs.Texts(),
             (QStringList{kAskLoad, kFileAdded, AskRestore(4, changed)}));
    // No gives the changes up for good: the journal is deleted, not set aside, and the register
    // counts as saved.
    QVERIFY(!QFileInfo::exists(kJournal));
    QCOMPARE(program_->Form1.PanelText(1), u"Записей: 3"_qs);
    QVERIFY(!Action(program_->Form1, u"ActionSave"_qs)->isEnabled());
    QVERIFY(program_->document.Saved());
    QCOMPARE(FileBytes(u"baza.txt"_qs), Fixture("flow_baza.txt"));

    // Nothing comes back at the next Open either.
    program_->dialogs.Clear();
    Open(*program_);
    QCOMPARE(program_->dialogs.Texts(), (QStringList{kAskReload, kAskLoad, kFileAdded}));
}

void TestJournal::journalOfAnotherBaseIsSetAsideAndReportedOnce() {
    // The order makes the mismatch: the journal records the identity of the file as it is here,
    // and the line appended below then changes the file.
    LeaveJournal({TChange::Delete(1)});
    const QByteArray journal = FileBytes(kJournal);
    const QDateTime changed = QFileInfo(kJournal).lastModified();
    QFile base(u"baza.txt"_qs);
    QVERIFY(base.open(QIODevice::Append));
    base.write("LADA X Y 1 2 A B C\r\n");  // changed by hand meanwhile
    base.close();
    const QByteArray before = FileBytes(u"baza.txt"_qs);

    Open(*program_);
    // The set-aside name is the journal's name with its modification time to the second, so it has
    // to be worked out from the time read before Open.
    const QString aside = kJournal + changed.toString(u".yyyyMMdd-HHmmss");
    QCOMPARE(program_->dialogs.Texts(),
             (QStringList{kAskLoad, kFileAdded,
                          QStringLiteral("Найден журнал несохранённых изменений от %1, но файл "
                                         "\"baza.txt\" с тех пор изменён или заменён, и "
                                         "применить журнал нельзя.\n\nЖурнал сохранён в файле "
                                         "\"%2\".")
                              .arg(changed.toString(u"dd.MM.yyyy HH:mm"), aside)}));
    QCOMPARE(program_->dialogs.Boxes().back().type, FakeDialogs::Type::Notify);
    QCOMPARE(program_->dialogs.Boxes().back().kind, TBoxKind::Plain);
    QCOMPARE(FileBytes(aside), journal);
    QVERIFY(!QFileInfo::exists(kJournal));
    // Four is the three fixture entries and the appended one; had the journal's deletion been
    // applied there would be three.
    QCOMPARE(program_->document.Register()->Count(), 4);  // nothing applied
    QVERIFY(program_->document.Saved());
    QCOMPARE(FileBytes(u"baza.txt"_qs), before);

    // The second Open shows no notice, because setting the journal aside freed its name and there
    // is nothing left to find.
    program_->dialogs.Clear();
    Open(*program_);
    QCOMPARE(program_->dialogs.Texts(), (QStringList{kAskReload, kAskLoad, kFileAdded}));
}

void TestJournal::unusableJournalIsSetAside() {
    // A folder under the journal's name exists but cannot be read as a file. It has to be moved
    // out of the way as well, or the journal of this run could not be made.
    QVERIFY(QDir().mkdir(kJournal));
    Open(*program_);
    QCOMPARE(program_->dialogs.Texts().size(), 3);
    QVERIFY(program_->dialogs.Texts().back().startsWith(
        u"Журнал несохранённых изменений \".baza.txt.journal\" повреждён или недоступен"_qs));
    QVERIFY(!QFileInfo::exists(kJournal));
    QCOMPARE(program_->document.Register()->Count(), 3);
    QVERIFY(Action(program_->Form1, u"ActionShowAll"_qs)->isEnabled());

    // The journal of this run takes its place at the first change.
    program_->dialogs.QueueInput(u"1"_qs);
    program_->dialogs.QueueAnswer(TAnswer::Yes);
    Action(program_->Form1, u"ActionDelete"_qs)->trigger();
    QCOMPARE(JournalChanges(), std::vector<TChange>{TChange::Delete(1)});
}

// Both cases run in one program, so the second Open also asks about reloading; that is why only
// the last text is compared. It has to be the plain "file added", with no word about a journal.
void TestJournal::journalWithoutChangesGoesWithoutAWord() {
    for (const bool empty : {true, false}) {
        if (empty) {
            QFile file(kJournal);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            TJournal journal(JournalName("baza.txt"));
            // This identity is made up and does not fit "baza.txt", yet no notice about a changed
            // file is expected: with no change inside, nothing is lost by dropping the journal.
            journal.Begin(TBaseIdentity{
                .size = 1, .modifiedSeconds = 2, .modifiedNanoseconds = 3, .hash = 4});
            // Checks that the record really was written, so that the cut below tears a record and
            // not a journal that never had one.
            QVERIFY_THROWS_NO_EXCEPTION(journal.Append(TChange::Sort(TSortKey::Model)));
            QFile file(kJournal);
            QVERIFY(file.resize(40));  // its one change torn: only the header is left
        }
        program_->dialogs.Clear();
        Open(*program_);
        QCOMPARE(program_->dialogs.Texts().back(), kFileAdded);
        QVERIFY(!QFileInfo::exists(kJournal));
    }
}

void TestJournal::reloadDropsTheJournalOfThisRun() {
    Open(*program_);
    program_->dialogs.QueueInput(u"1"_qs);
    program_->dialogs.QueueAnswer(TAnswer::Yes);
    Action(program_->Form1, u"ActionDelete"_qs)->trigger();
    QVERIFY(QFileInfo::exists(kJournal));

    program_->dialogs.Clear();
    Open(*program_);
    QCOMPARE(program_->dialogs.Texts(), (QStringList{kAskReload, kAskLoad, kFileAdded}));
    // Back to three entries: the deletion is dropped by the reload the user agreed to, and its
    // journal goes with it, so the same run does not offer it again.
    QCOMPARE(program_->document.Register()->Count(), 3);
    QVERIFY(!QFileInfo::exists(kJournal));
}

void TestJournal::saveEmptiesTheJournalAndAFailedSaveKeepsIt() {
    Open(*program_);
    program_->dialogs.QueueInput(u"1"_qs);
    program_->dialogs.QueueAnswer(TAnswer::Yes);
    Action(program_->Form1, u"ActionDelete"_qs)->trigger();
    const QByteArray journal = FileBytes(kJournal);

    // A folder in place of "typefile" makes the save fail partway. The journal then has to be the
    // same byte for byte, since the deletion is still not on disk.
    QVERIFY(QFile::remove(u"typefile"_qs));
    QVERIFY(QDir().mkdir(u"typefile"_qs));
    program_->dialogs.Clear();
    Action(program_->Form1, u"ActionSave"_qs)->trigger();
    QCOMPARE(program_->dialogs.Boxes().size(), std::size_t{1});
    QCOMPARE(program_->dialogs.Boxes().back().type, FakeDialogs::Type::Error);
    QCOMPARE(FileBytes(kJournal), journal);

    QVERIFY(QDir().rmdir(u"typefile"_qs));
    Action(program_->Form1, u"ActionSave"_qs)->trigger();
    QVERIFY(!QFileInfo::exists(kJournal));

    // The next change starts a journal for the file as saved.
    program_->dialogs.QueueInput(u"1"_qs);
    program_->dialogs.QueueAnswer(TAnswer::Yes);
    Action(program_->Form1, u"ActionDelete"_qs)->trigger();
    const QByteArray bytes = FileBytes(kJournal);
    const auto contents = ParseJournal(std::string_view(bytes.constData(), bytes.size()));
    QVERIFY(contents);
    // After a successful save the journal must name the new "baza.txt" as its base and hold one
    // change, not two: the first deletion is already in the file, and replaying it would delete
    // another entry.
    QVERIFY(contents->base == BaseIdentityOnDisk("baza.txt"));
    QCOMPARE(contents->changes, std::vector<TChange>{TChange::Delete(1)});
}

// An answer of -1 means that no question is expected and none is queued. The third row also shows
// that Open alone makes no journal.
void TestJournal::leaving_data() {
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("journalStays");
    QTest::newRow("nominal: unsaved, Yes gives them up") << true << int(TAnswer::Yes) << false;
    QTest::newRow("nominal: unsaved, No stays") << true << int(TAnswer::No) << true;
    QTest::newRow("nominal: nothing unsaved") << false << -1 << false;
}

void TestJournal::leaving() {
    QFETCH(bool, changed);
    QFETCH(int, answer);
    QFETCH(bool, journalStays);
    program_->Form1.ShowCentred();
    Open(*program_);
    if (changed) {
        program_->dialogs.QueueInput(u"1"_qs);
        program_->dialogs.QueueAnswer(TAnswer::Yes);
        Action(program_->Form1, u"ActionDelete"_qs)->trigger();
    }
    if (answer >= 0) {
        program_->dialogs.QueueAnswer(static_cast<TAnswer>(answer));
    }
    // close() returns true when the window agrees to close, which here is exactly when the journal
    // must be gone: giving up the changes removes it, staying keeps both.
    QCOMPARE(program_->Form1.close(), !journalStays);
    QCOMPARE(QFileInfo::exists(kJournal), journalStays);
    QVERIFY(program_->dialogs.AllAnswersUsed());
}

// A folder where the files may be written but no file made: the changes go on, the user is
// told once, and the status bar says so until the journal can be made again.
void TestJournal::changesGoOnWhereTheJournalCannotBeMade() {
    Open(*program_);
    // "calls" is declared before the override that refers to it, so it is destroyed after it. The
    // override sits in a pointer so that the test can end the fault midway with reset().
    TFailingCalls calls;
    calls.noNewFiles = true;
    auto use = std::make_unique<TSysCallsOverride>(calls);
    program_->dialogs.Clear();
    DeleteFirst(*program_);
    QCOMPARE(program_->dialogs.Boxes().back().type, FakeDialogs::Type::Notify);
    QCOMPARE(program_->dialogs.Boxes().back().kind, TBoxKind::Warning);
    QVERIFY(program_->dialogs.Texts().back().startsWith(
        u"Журнал несохранённых изменений нельзя создать в папке файла данных: File access denied."_qs));
    QCOMPARE(program_->document.Register()->Count(), 2);
    QVERIFY(Action(program_->Form1, u"ActionSave"_qs)->isEnabled());
    QCOMPARE(program_->Form1.PanelText(2), kUnprotected);

    // The second deletion goes through with no further warning: two boxes instead of three, and
    // the status bar alone keeps telling the user.
    program_->dialogs.Clear();
    DeleteFirst(*program_);
    QCOMPARE(program_->dialogs.Boxes().size(), std::size_t{2});  // the number and the question
    QCOMPARE(program_->dialogs.Boxes().back().type, FakeDialogs::Type::Ask);
    QCOMPARE(program_->document.Register()->Count(), 1);
    QVERIFY(!QFileInfo::exists(kJournal));

    use.reset();
    DeleteFirst(*program_);
    QCOMPARE(program_->Form1.PanelText(2), QString());
    // All three deletions are in the new journal, including the two made while it could not be
    // created. Holding only the third would make a restore after a crash give a different
    // register.
    QCOMPARE(JournalChanges(), std::vector<TChange>(3, TChange::Delete(1)));
}

// The double fault: the record cannot be written, nor taken back. The change is refused, the
// journal holding its record goes aside, the user is told, and the next change writes every
// accepted change into a new journal.
void TestJournal::changeWhoseRecordCannotBeTakenBackIsRefusedAndTheJournalStartsAfresh() {
    Open(*program_);
    DeleteFirst(*program_);
    TFailingCalls calls;
    calls.writesFail = true;
    {
        TSysCallsOverride use(calls);
        program_->dialogs.Clear();
        // Entry 2 is chosen so that the refused change differs from the accepted Delete(1) ones
        // and would show in the journal if it slipped through.
        program_->dialogs.QueueInput(u"2"_qs);
        program_->dialogs.QueueAnswer(TAnswer::Yes);
        Action(program_->Form1, u"ActionDelete"_qs)->trigger();
    }
    const auto boxes = program_->dialogs.Boxes();
    // The number, the question, the warning about the journal and the error refusing the change,
    // in that order.
    QCOMPARE(boxes.size(), std::size_t{4});
    QCOMPARE(boxes[2].kind, TBoxKind::Warning);
    QVERIFY(boxes[2].text.startsWith(u"Запись в журнал несохранённых изменений не удалась"_qs));
    QCOMPARE(boxes[3].type, FakeDialogs::Type::Error);
    QCOMPARE(program_->document.Register()->Count(), 2);  // the second delete was refused
    QCOMPARE(program_->Form1.PanelText(2), kUnprotected);
    QVERIFY(!QFileInfo::exists(kJournal));
    const QStringList aside = QDir().entryList({kJournal + u".*"_qs}, QDir::Hidden | QDir::Files);
    QCOMPARE(aside.size(), 1);

    DeleteFirst(*program_);
    QCOMPARE(program_->Form1.PanelText(2), QString());
    // The sequence was Delete(1), a refused Delete(2), Delete(1). The new journal holds the two
    // accepted ones, so replaying it gives the register the user sees.
    QCOMPARE(JournalChanges(), std::vector<TChange>(2, TChange::Delete(1)));
}

void TestJournal::damagedJournalIsSetAsideWholeBeforeItsBeginningIsOffered_data() {
    QTest::addColumn<int>("spoilAt");  // bytes into record 11
    QTest::addColumn<QByteArray>("spoilWith");
    QTest::newRow("robustness: a byte flipped") << 20 << QByteArray("\x5a");
    QTest::newRow("robustness: a length broken") << 1 << QByteArray("\x7f");
    // The size-and-character constructor is needed here: a string literal of zeros would end at
    // its first byte and give an empty array.
    QTest::newRow("robustness: a block of zeros") << 0 << QByteArray(60, '\0');
}

// Twenty changes, record 11 spoilt: the first ten are offered, the whole journal kept aside,
// and the user told that ten records could not be read.
void TestJournal::damagedJournalIsSetAsideWholeBeforeItsBeginningIsOffered() {
    QFETCH(int, spoilAt);
    QFETCH(QByteArray, spoilWith);
    std::vector<TChange> changes;
    for (int i = 0; i < 20; ++i) {
        // One changing digit makes the records differ while keeping their lengths equal, which the
        // offset of record 11 below relies on. The first argument of Edit cycles through 0, 1 and
        // 2 for the three entries.
        const std::string digit(1, static_cast<char>('0' + i % 10));
        changes.push_back(TChange::Edit(i % 3, {"MODEL" + digit, "RED", "A" + digit, "77", "2001",
                                                "SURNAME", "NAME", "STREET " + digit}));
    }
    LeaveJournal(changes);
    QByteArray bytes = FileBytes(kJournal);
    // Record 11 begins after the header and ten records of equal size, so the size of one is
    // enough to find it.
    const int record11 = static_cast<int>(kJournalHeaderSize) +
                         10 * static_cast<int>(EncodeJournalRecord(changes[0], 0).size());
    // As many bytes are put in as are taken out, so the file keeps its length and the bytes
    // outside the spoilt stretch stay where they were.
    bytes.replace(record11 + spoilAt, spoilWith.size(), spoilWith);
    {
        QFile file(kJournal);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // Read after the file is closed, since the rewriting itself changes the modification time that
    // the question and the set-aside name show.
    const QDateTime changed = QFileInfo(kJournal).lastModified();
    const QString aside = kJournal + changed.toString(u".yyyyMMdd-HHmmss");

    program_->dialogs.QueueAnswer(TAnswer::Yes);
    program_->dialogs.QueueAnswer(TAnswer::Yes);
    Action(program_->Form1, u"ActionOpen"_qs)->trigger();
    QCOMPARE(program_->dialogs.Texts(),
             (QStringList{kAskLoad, kFileAdded, AskRestoreDamaged(10, changed, 10, aside)}));
    QCOMPARE(FileBytes(aside), bytes);
    QVERIFY(!program_->document.Saved());
    // The whole damaged journal is under the new name, and the usual name again holds the ten
    // restored changes, so a second crash right after the restore loses none of them.
    QCOMPARE(JournalChanges(), std::vector<TChange>(changes.begin(), changes.begin() + 10));
    QCOMPARE(program_->Form1.PanelText(2), QString());
}

// Bytes after the header that tell no change make a damaged journal, not an empty one.
void TestJournal::journalWithBytesButNoReadableChangeIsSetAside() {
    LeaveJournal(std::vector<TChange>(5, TChange::Delete(1)));
    QByteArray bytes = FileBytes(kJournal);
    // XOR with 1 changes the byte whatever its value was. The damage is near the beginning, so
    // none of the five changes is readable and there is nothing to offer.
    bytes[52] = static_cast<char>(bytes[52] ^ 0x01);
    {
        QFile file(kJournal);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    const QString aside =
        kJournal + QFileInfo(kJournal).lastModified().toString(u".yyyyMMdd-HHmmss");
    Open(*program_);
    // Loading asked, file added, and the notice. The notice gives no number of changes and no
    // choice, unlike the journal with a readable beginning.
    QCOMPARE(program_->dialogs.Texts().size(), 3);
    QCOMPARE(program_->dialogs.Texts().back(),
             QStringLiteral("Журнал несохранённых изменений \".baza.txt.journal\" повреждён или "
                            "недоступен, и применить его нельзя.\n\nОн сохранён в файле \"%1\".")
                 .arg(aside));
    QCOMPARE(FileBytes(aside), bytes);
    QVERIFY(!QFileInfo::exists(kJournal));
    QCOMPARE(program_->document.Register()->Count(), 3);
}

// Two copies of the program on one register, in two processes: each copy's journal is its
// own, and only that of a copy that has ended is offered.
void TestJournal::journalOfARunningCopyIsLeftAlone() {
    QProcess other;
    StartSession(other, dir_->path());  // Open and four changes, then it waits
    if (QTest::currentTestFailed()) {
        return;
    }
    const QByteArray theirs = FileBytes(kJournal);

    // Open() would not do here: the warning about the other copy comes between the load question
    // and the "file added" message and takes a reply of its own.
    program_->dialogs.QueueAnswer(TAnswer::Yes);  // load
    program_->dialogs.QueueAnswer(TAnswer::Yes);  // beside another copy
    Action(program_->Form1, u"ActionOpen"_qs)->trigger();
    QCOMPARE(program_->dialogs.Texts().size(), 3);  // asked, warned, loaded: nothing offered
    QVERIFY(program_->dialogs.Texts()[1].contains(
        u"Несохранённые изменения каждой копии принадлежат только ей"_qs));
    QCOMPARE(program_->document.Register()->Count(), 3);

    // The change is accepted but not journaled: the journal belongs to the other copy, and mixing
    // two copies' changes would make it useless to both.
    program_->dialogs.Clear();
    DeleteFirst(*program_);
    QCOMPARE(program_->document.Register()->Count(), 2);
    QCOMPARE(program_->dialogs.Boxes().back().kind, TBoxKind::Warning);
    QVERIFY(program_->dialogs.Texts().back().contains(u"ведёт другая копия программы"_qs));
    QCOMPARE(program_->Form1.PanelText(2), kUnprotected);

    program_->Form1.ShowCentred();
    program_->dialogs.QueueAnswer(TAnswer::Yes);  // leave without saving
    QVERIFY(program_->Form1.close());
    // Leaving removes a program's own journal, so the unchanged bytes show that this copy kept its
    // hands off the other's.
    QCOMPARE(FileBytes(kJournal), theirs);

    QCOMPARE(::kill(static_cast<pid_t>(other.processId()), SIGKILL), 0);
    QVERIFY(other.waitForFinished());
    // A new program plays the next run. With the other process dead its journal has no holder, and
    // the same four changes are offered now.
    program_ = std::make_unique<ProgramWindows>();
    program_->dialogs.QueueAnswer(TAnswer::Yes);
    program_->dialogs.QueueAnswer(TAnswer::Yes);
    Action(program_->Form1, u"ActionOpen"_qs)->trigger();
    QVERIFY(program_->dialogs.Texts().back().startsWith(
        u"Найдены несохранённые изменения (записей в журнале: 4)"_qs));
    QCOMPARE(program_->document.Register()->Count(), 3);
    QVERIFY(!program_->document.Saved());
}

void TestJournal::leftoversOfAnInterruptedSaveGoAtOpen() {
    // Such files remain when a save is cut short. Their content is not a register, so three
    // entries afterwards show that Open loaded "baza.txt" and took nothing from them.
    for (const QString& name : {u".baza.txt.saving"_qs, u".typefile.saving"_qs}) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("an old register");
    }
    Open(*program_);
    QVERIFY(!QFileInfo::exists(u".baza.txt.saving"_qs));
    QVERIFY(!QFileInfo::exists(u".typefile.saving"_qs));
    QCOMPARE(program_->document.Register()->Count(), 3);
}

// The program killed after a restore and two deletions: the next Open offers the restore
// with both, the table shows the copy without them (not the last Save, which kept only the
// last entry), and a Save writes it.
void TestJournal::restoredCopyAndTheChangesAfterItComeBackAfterAKill() {
    KillSessionAt(dir_->path(), kRestoreSessionArgument);
    // The session's two saves left two copies. The pattern has to match one alone, and the
    // question below must name it as the copy the changes start from.
    const QStringList copies = QDir(u".orvel-backups"_qs).entryList({u"*-3.txt"_qs}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    const QDateTime changed = QFileInfo(kJournal).lastModified();

    program_->dialogs.QueueAnswer(TAnswer::Yes);
    program_->dialogs.QueueAnswer(TAnswer::Yes);
    Action(program_->Form1, u"ActionOpen"_qs)->trigger();
    QVERIFY(program_->dialogs.AllAnswersUsed());
    QCOMPARE(program_->dialogs.Texts(),
             (QStringList{kAskLoad, kFileAdded,
                          QStringLiteral("Найдены несохранённые изменения (записей в журнале: 2) "
                                         "от %1.\n\nОни начинаются с восстановления данных из "
                                         "копии \"%2\".\n\nВосстановить их?")
                              .arg(changed.toString(u"dd.MM.yyyy HH:mm"), copies.front())}));
    QCOMPARE(program_->document.Count(), 1);
    QCOMPARE(program_->document.Register()->GetSurname(0), Cp1251("Петров"));
    QCOMPARE(program_->Form1.PanelText(1), u"Записей: 1"_qs);
    QCOMPARE(program_->Form1.PanelText(2), QString());
    QVERIFY(!program_->document.Saved());

    Action(program_->Form1, u"ActionSave"_qs)->trigger();
    // The register is stored in Windows-1251 with CRLF line ends, so the expected text is
    // converted before the bytes are compared. This is the FORD entry, the middle one of the
    // three.
    QCOMPARE(
        FileBytes(u"baza.txt"_qs),
        QByteArray::fromStdString(Cp1251("FORD Синий В456ОР 50 2010 Петров Пётр Ул. Мира 1\r\n")));
    QCOMPARE(program_->dialogs.Unexpected(), 0);
}

// The standard QtTest main would reject the session arguments as unknown options, so they are
// handled first. Each session branch returns before the QApplication below is made, because it
// makes its own and a process can have only one.
int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], kSessionArgument) == 0) {
        return RunSessionUntilKilled(argc, argv, RunCommands);
    }
    if (argc > 1 && qstrcmp(argv[1], kRestoreSessionArgument) == 0) {
        return RunSessionUntilKilled(argc, argv, RunRestoreCommands);
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestJournal test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_journal.moc"
