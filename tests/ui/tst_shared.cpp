// Two clerks' windows on one register shared on a real PostgreSQL server: connecting through
// the box, Open without the file's questions, another clerk's change in the table within a
// second, a change of an entry another clerk changed first, a reader's window, leaving.
#include <libpq-fe.h>
#include <QAction>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

#include "document/RegisterDocument.h"
#include "os/InOutError.h"
#include "registry/Change.h"
#include "server/PgConnection.h"
#include "support/AccessibleControls.h"
#include "support/FakeDialogs.h"
#include "support/Find.h"
#include "support/ToolTesting.h"
#include "tools/TcpRelay.h"
#include "tools/TestServer.h"
#include "ui/dialogs/DialogQuestions.h"
#include "ui/main/MainWindow.h"
#include "ui/table/CurtableModel.h"
#include "ui/tools/EditWindow.h"
#include "ui/tools/HistoryModel.h"
#include "ui/tools/HistoryWindow.h"

namespace {

const QString kCaption = QStringLiteral("База данных ОРВЕЛ");

// The address the connect box is given for a connection string of the test server.
TServerAddress AddressOf(const std::string& connection) {
    std::map<std::string, std::string> parts;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error);
    for (const PQconninfoOption* option = options; option && option->keyword; ++option) {
        if (option->val) {
            parts[option->keyword] = option->val;
        }
    }
    PQconninfoFree(options);
    PQfreemem(error);
    return {.host = parts["host"], .port = {}, .database = parts["dbname"], .user = parts["user"]};
}

// One clerk's program: boxes answered by the test, the document, the main window.
struct TClerkWindow {
    TClerkWindow() : questions(dialogs), document(questions), window(document, dialogs) {}

    TCurtableModel& Table() { return window.TableModel(); }
    QAction* Command(const char16_t* name) { return Action(window, QString::fromUtf16(name)); }

    FakeDialogs dialogs;
    TDialogQuestions questions;
    TRegisterDocument document;
    TMainWindow window;
};

}  // namespace

class SharedTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { server_ = std::make_unique<TTestServer>(); }
    void cleanupTestCase() { server_.reset(); }
    void init();

    void connectingThroughTheBoxThenOpenAsksNothingAndSaveStaysOff();
    void anotherClerksChangeAppearsWithinASecond();
    void anotherClerksChangeWaitsWhileACommandRuns();
    void aChangeOfAnEntryChangedMeanwhileIsNotMadeAndTheTableFollows();
    void anEditBeatenByAnotherClerkIsNotReportedMade();
    void aReaderHasNoCommandThatChanges();
    void theFindBarFindsAgainInWhatAnotherClerkChanged();
    void theDeleteKeyOnAnEntryAnotherClerkDeletedKeepsTheFindBar();
    void aClosedConnectionIsMadeAnewAtOnce();
    void aLostServerIsNotedAndTheWindowFollowsAgainOnceItIsBack();
    void anotherServerHistoryIsLoadedAnewAndNoted();
    void theHistoryOfTheCurrentEntryNamesEachClerk();
    void aFolderRegisterHasNoHistoryAndSaysWhy();
    void theHistorysCsvQuotesAsTheExportDoes();
    void aDeadNetworkNeverFreezesTheWindow_data();
    void aDeadNetworkNeverFreezesTheWindow();
    void aWindowWaitingForItsServerStaysTheClerks();
    void aListFromAFileComesIntoASharedRegisterAsOneChange();

private:
    std::string Connection(const char* user = TTestServer::kClerk) const {
        return server_->ConnInfo(database_, user);
    }
    // Connected by the start's --server, and the shared register opened.
    std::unique_ptr<TClerkWindow> OpenedClerk(const char* user = TTestServer::kClerk);
    // The same, connected through a relay on 127.0.0.1, which speaks no TLS.
    std::unique_ptr<TClerkWindow> OpenedClerkThrough(const TTcpRelay& relay);
    static void Delete(TClerkWindow& clerk, const QString& number);

    std::unique_ptr<TTestServer> server_;
    std::string database_;
};

void SharedTest::init() {
    database_ = server_->NewDatabase();
}

std::unique_ptr<TClerkWindow> SharedTest::OpenedClerk(const char* user) {
    auto clerk = std::make_unique<TClerkWindow>();
    clerk->window.ConnectToServer(Connection(user));
    clerk->Command(u"ActionOpen")->trigger();
    return clerk;
}

std::unique_ptr<TClerkWindow> SharedTest::OpenedClerkThrough(const TTcpRelay& relay) {
    auto clerk = std::make_unique<TClerkWindow>();
    clerk->window.ConnectToServer("host=127.0.0.1 port=" + std::to_string(relay.Port()) +
                                  " sslmode=disable dbname=" + database_ +
                                  " user=" + TTestServer::kClerk);
    clerk->Command(u"ActionOpen")->trigger();
    return clerk;
}

void SharedTest::Delete(TClerkWindow& clerk, const QString& number) {
    clerk.dialogs.QueueInput(number);
    clerk.dialogs.QueueAnswer(TAnswer::Yes);
    clerk.Command(u"ActionDelete")->trigger();
}

void SharedTest::connectingThroughTheBoxThenOpenAsksNothingAndSaveStaysOff() {
    TClerkWindow clerk;
    clerk.dialogs.QueueServer(AddressOf(Connection()));
    clerk.Command(u"ActionConnectServer")->trigger();
    QCOMPARE(clerk.dialogs.Unexpected(), 0);
    QVERIFY(std::holds_alternative<TServerPlace>(clerk.document.Where()));
    QCOMPARE(clerk.window.windowTitle(),
             kCaption + QStringLiteral(" — ") + QString::fromStdString(database_));
    QVERIFY(clerk.Command(u"ActionOpen")->isEnabled());
    QVERIFY(!clerk.Command(u"ActionAdd")->isEnabled());

    clerk.dialogs.Clear();
    clerk.Command(u"ActionOpen")->trigger();
    QVERIFY(clerk.dialogs.Boxes().empty());
    QCOMPARE(clerk.window.PanelText(0), QStringLiteral("Загружен общий регистр сервера"));
    for (const char16_t* name : {u"ActionAdd", u"ActionEdit", u"ActionDelete", u"ActionSort",
                                 u"ActionCopyToFolder", u"ActionUploadFolder"}) {
        QVERIFY2(clerk.Command(name)->isEnabled(), qPrintable(QString::fromUtf16(name)));
    }

    clerk.document.Apply(TChange::Add({"a", "b", "c", "d", "e", "f", "g", "h"}));
    QVERIFY(!clerk.Command(u"ActionSave")->isEnabled());
    QCOMPARE(clerk.window.PanelText(1), QStringLiteral("Записей: 1"));
    QCloseEvent close;
    QApplication::sendEvent(&clerk.window, &close);
    QVERIFY(close.isAccepted());  // nothing unsaved: no question
    QCOMPARE(clerk.dialogs.Unexpected(), 0);
}

void SharedTest::anotherClerksChangeAppearsWithinASecond() {
    const auto first = OpenedClerk();
    const auto second = OpenedClerk();
    for (const char* model : {"VAZ", "GAZ", "ZIL"}) {
        first->document.Apply(TChange::Add({model, "b", "c", "d", "e", "f", "g", "h"}));
    }
    QTRY_COMPARE_WITH_TIMEOUT(second->Table().rowCount(), 4, 1000);
    QCOMPARE(second->window.PanelText(1), QStringLiteral("Записей: 3"));

    Delete(*first, u"1"_qs);
    QCOMPARE(first->Table().rowCount(), 3);
    QTRY_COMPARE_WITH_TIMEOUT(second->Table().rowCount(), 3, 1000);
    QCOMPARE(second->Table().data(second->Table().index(1, 1)).toString(), u"GAZ"_qs);
    QCOMPARE(second->window.PanelText(1), QStringLiteral("Записей: 2"));
    QCOMPARE(second->dialogs.Unexpected(), 0);
}

// The news of the first clerk's delete come while the second clerk's "Показать" asks for a
// record number: they wait until the command has ended, so that the number typed means the
// entry the table showed when the box came up.
void SharedTest::anotherClerksChangeWaitsWhileACommandRuns() {
    const auto first = OpenedClerk();
    for (const char* model : {"VAZ", "GAZ"}) {
        first->document.Apply(TChange::Add({model, "b", "c", "d", "e", "f", "g", "h"}));
    }
    const auto second = OpenedClerk();
    QCOMPARE(second->document.Count(), 2);
    std::int32_t countMeanwhile = -1;
    second->dialogs.WhileNextInput([&] {
        first->document.Apply(TChange::Delete(1));
        QTest::qWait(1500);  // longer than the news take to come in between commands
        countMeanwhile = second->document.Count();
    });
    second->dialogs.QueueInput(u"2"_qs);
    second->Command(u"ActionShow")->trigger();
    QCOMPARE(countMeanwhile, 2);
    QCOMPARE(second->Table().rowCount(), 2);
    QCOMPARE(second->Table().data(second->Table().index(1, 1)).toString(), u"GAZ"_qs);
    QCOMPARE(second->dialogs.Unexpected(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(second->document.Count(), 1, 1000);
}

// The second clerk acts on the table as it stood, before the news of the first one's change
// are taken in.
void SharedTest::aChangeOfAnEntryChangedMeanwhileIsNotMadeAndTheTableFollows() {
    const auto first = OpenedClerk();
    for (const char* model : {"VAZ", "GAZ", "ZIL"}) {
        first->document.Apply(TChange::Add({model, "b", "c", "d", "e", "f", "g", "h"}));
    }
    const auto second = OpenedClerk();
    Delete(*first, u"2"_qs);

    Delete(*second, u"2"_qs);
    QVERIFY(second->dialogs.Texts().contains(
        QStringLiteral("Запись 2 изменена другим пользователем. Таблица обновлена.")));
    QCOMPARE(second->document.Count(), 2);
    QCOMPARE(second->Table().rowCount(), 3);
    QCOMPARE(second->Table().data(second->Table().index(2, 1)).toString(), u"ZIL"_qs);
    QVERIFY(!second->Command(u"ActionUndo")->isEnabled());
}

// The Edit window on an entry another clerk changed first: the clerk is told so, and no
// "Запись изменена" follows, since nothing was changed.
void SharedTest::anEditBeatenByAnotherClerkIsNotReportedMade() {
    const auto first = OpenedClerk();
    first->document.Apply(TChange::Add({"VAZ", "b", "c", "d", "e", "f", "g", "h"}));
    const auto second = OpenedClerk();
    TToolWindow* const none = nullptr;
    TEditWindow edit(second->document, second->window, second->dialogs);
    second->window.SetToolWindows(none, &edit, none, none);
    first->document.Apply(TChange::Edit(0, {"GAZ", "b", "c", "d", "e", "f", "g", "h"}));

    edit.OpenOn(0);
    FillFields(edit, {u"ZIL"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs, u"f"_qs, u"g"_qs, u"h"_qs});
    Find<QPushButton>(edit, u"Button1"_qs)->click();
    const QStringList told = second->dialogs.Texts();
    QVERIFY(told.contains(
        QStringLiteral("Запись 1 изменена другим пользователем. Таблица обновлена.")));
    QVERIFY(!told.contains(QStringLiteral("Запись изменена")));
    TSharedRegister server(Connection());
    server.Load();
    QCOMPARE(server.Register().Views(0)[0], std::string_view("GAZ"));
    second->window.SetToolWindows(none, none, none, none);
}

void SharedTest::aReaderHasNoCommandThatChanges() {
    const auto clerk = OpenedClerk();
    clerk->document.Apply(TChange::Add({"a", "b", "c", "d", "e", "f", "g", "h"}));
    const auto reader = OpenedClerk(TTestServer::kReader);
    QCOMPARE(reader->document.Count(), 1);
    for (const char16_t* name :
         {u"ActionAdd", u"ActionEdit", u"ActionDelete", u"ActionSort", u"ActionUploadFolder",
          u"ActionSave", u"ActionUndo", u"ActionRestoreBackup"}) {
        QVERIFY2(!reader->Command(name)->isEnabled(), qPrintable(QString::fromUtf16(name)));
    }
    for (const char16_t* name : {u"ActionShow", u"ActionShowAll", u"ActionSearch", u"ActionFind",
                                 u"ActionPrint", u"ActionExport", u"ActionCopyToFolder"}) {
        QVERIFY2(reader->Command(name)->isEnabled(), qPrintable(QString::fromUtf16(name)));
    }
}

void SharedTest::theFindBarFindsAgainInWhatAnotherClerkChanged() {
    const auto first = OpenedClerk();
    const auto second = OpenedClerk();
    second->document.Apply(TChange::Add({"VAZ", "b", "c", "d", "e", "f", "g", "h"}));
    second->document.Apply(TChange::Add({"GAZ", "b", "c", "d", "e", "f", "g", "h"}));
    QTRY_COMPARE_WITH_TIMEOUT(first->document.Count(), 2, 1000);
    first->Command(u"ActionFind")->trigger();
    Find<QLineEdit>(first->window, u"FindText"_qs)->setText(u"az"_qs);
    auto* found = Find<QLabel>(first->window, u"FindCount"_qs);
    QTRY_COMPARE(found->text(), u"Найдено: 2"_qs);

    second->document.Apply(TChange::Add({"UAZ", "b", "c", "d", "e", "f", "g", "h"}));
    second->document.Apply(TChange::Add({"ZIL", "b", "c", "d", "e", "f", "g", "h"}));
    QTRY_COMPARE_WITH_TIMEOUT(found->text(), u"Найдено: 3"_qs, 1000);
    QVERIFY(first->window.FindDescription().contains(u"az"_qs));
    QCOMPARE(first->Table().rowCount(), 4);
}

// The second clerk's Delete key on a found entry the first one deleted meanwhile: nothing is
// made, and the bar shows its result as the server holds it now.
void SharedTest::theDeleteKeyOnAnEntryAnotherClerkDeletedKeepsTheFindBar() {
    const auto first = OpenedClerk();
    for (const char* model : {"VAZ", "GAZ", "ZIL"}) {
        first->document.Apply(TChange::Add({model, "b", "c", "d", "e", "f", "g", "h"}));
    }
    const auto second = OpenedClerk();
    second->Command(u"ActionFind")->trigger();
    Find<QLineEdit>(second->window, u"FindText"_qs)->setText(u"az"_qs);
    auto* found = Find<QLabel>(second->window, u"FindCount"_qs);
    QTRY_COMPARE(found->text(), u"Найдено: 2"_qs);
    Delete(*first, u"2"_qs);

    auto* table = Find<QTableView>(second->window, u"Curtable"_qs);
    table->setFocus();
    table->setCurrentIndex(second->Table().index(2, 1));
    QCOMPARE(second->Table().data(second->Table().index(2, 1)).toString(), u"GAZ"_qs);
    second->dialogs.QueueAnswer(TAnswer::Yes);
    QTest::keyClick(table, Qt::Key_Delete);
    QVERIFY(second->dialogs.Texts().contains(
        QStringLiteral("Запись 2 изменена другим пользователем. Таблица обновлена.")));
    QCOMPARE(second->document.Count(), 2);
    QVERIFY(second->window.FindDescription().contains(u"az"_qs));  // the bar is open
    QTRY_COMPARE(found->text(), u"Найдено: 1"_qs);
    QCOMPARE(second->Table().rowCount(), 2);
    QCOMPARE(second->Table().data(second->Table().index(1, 1)).toString(), u"VAZ"_qs);
}

// The server ends both clerks' sessions: each connects anew at once, by itself, and goes on
// following the other clerk's changes, with no note and no box.
void SharedTest::aClosedConnectionIsMadeAnewAtOnce() {
    const auto first = OpenedClerk();
    const auto second = OpenedClerk();
    TPgConnection(Connection(TTestServer::kSuperuser))
        .Exec(
            "SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity WHERE datname = $1 AND "
            "pid <> pg_backend_pid()",
            TPgParams().Text(database_));
    second->document.Apply(TChange::Add({"a", "b", "c", "d", "e", "f", "g", "h"}));
    QCOMPARE(second->document.Count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(first->Table().rowCount(), 2, 5000);
    QCOMPARE(first->window.PanelText(2), QString());
    QVERIFY(first->dialogs.Boxes().empty());
}

// The server reached anew numbers the last change the window saw as another change (as a
// standby promoted behind it does): the window loads the register anew and says so.
void SharedTest::anotherServerHistoryIsLoadedAnewAndNoted() {
    const auto first = OpenedClerk();
    const auto second = OpenedClerk();
    second->document.Apply(TChange::Add({"a", "b", "c", "d", "e", "f", "g", "h"}));
    QTRY_COMPARE_WITH_TIMEOUT(first->Table().rowCount(), 2, 5000);
    TPgConnection admin(Connection(TTestServer::kSuperuser));
    admin.Exec(
        "UPDATE orvel_change SET change_id = gen_random_uuid() WHERE seq = (SELECT max(seq) "
        "FROM orvel_change)");
    admin.Exec("DELETE FROM orvel_entry");
    admin.Exec(
        "SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity WHERE datname = $1 AND "
        "pid <> pg_backend_pid()",
        TPgParams().Text(database_));
    QTRY_COMPARE_WITH_TIMEOUT(first->window.PanelText(2),
                              u"Сервер сменился: регистр загружен заново"_qs, 5000);
    QCOMPARE(first->Table().rowCount(), 1);  // the title row: the server holds no entry now
    QVERIFY(first->dialogs.Boxes().empty());
}

// The network goes dead under a window's command (a relay of the test's own stops
// forwarding): the command fails within ten seconds, with its box shown after a second, and
// the window's thread never stood still longer than a moment meanwhile (a watchdog timer on it
// keeps the longest gap between its ticks). A change's box has no "Отмена"; an Open's has.
void SharedTest::aDeadNetworkNeverFreezesTheWindow_data() {
    QTest::addColumn<bool>("open");
    QTest::newRow("a change") << false;
    QTest::newRow("an Open") << true;
}

void SharedTest::aDeadNetworkNeverFreezesTheWindow() {
    QFETCH(bool, open);
    TTcpRelay relay(server_->SocketPath());
    const auto opened = OpenedClerkThrough(relay);
    TClerkWindow& clerk = *opened;
    relay.BlackHole(true);

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer watchdog;
    watchdog.setInterval(10);
    connect(&watchdog, &QTimer::timeout, this,
            [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    // The box a second into the wait, and whether it offers to stop.
    bool boxShown = false;
    bool cancelOffered = false;
    QTimer lookForBox;
    lookForBox.setSingleShot(true);
    connect(&lookForBox, &QTimer::timeout, this, [&] {
        for (const QProgressDialog* box : clerk.window.findChildren<QProgressDialog*>()) {
            boxShown = boxShown || box->isVisible();
            for (const QPushButton* button : box->findChildren<QPushButton*>()) {
                cancelOffered = cancelOffered || button->text() == u"Отмена"_qs;
            }
        }
    });
    QElapsedTimer took;
    took.start();
    sinceTick.start();
    watchdog.start();
    lookForBox.start(1500);
    clerk.dialogs.Clear();
    if (open) {
        clerk.Command(u"ActionOpen")->trigger();  // its error reaches the user in a box
        QCOMPARE(clerk.dialogs.Boxes().size(), std::size_t{1});
        QVERIFY(clerk.dialogs.Boxes()[0].text.startsWith(u"Connection to the server lost"_qs));
    } else {
        QVERIFY_THROWS_EXCEPTION(
            EInOutError,
            clerk.document.Apply(TChange::Add({"a", "b", "c", "d", "e", "f", "g", "h"})));
    }
    longestGap = std::max(longestGap, sinceTick.elapsed());
    watchdog.stop();
    qInfo(
        "a dead network under %s: reported after %lld ms (limit 10000), the window's thread "
        "stood still %lld ms at most (limit 100)",
        QTest::currentDataTag(), took.elapsed(), longestGap);
    QVERIFY(took.elapsed() < 10000);
    QVERIFY2(longestGap < 100, qPrintable(QString::number(longestGap)));
    QVERIFY(boxShown);
    QCOMPARE(cancelOffered, open);
    QCOMPARE(clerk.document.Count(), 0);
}

// The network under a window breaks and stays dead (a relay of the test's own cuts its
// connections and takes new ones without answering): the window notes it at once and asks
// on a thread of its own whether the server answers again, so that its thread never stands
// still and the clerk's input is never held meanwhile; once the network is back, it connects
// anew by itself.
void SharedTest::aWindowWaitingForItsServerStaysTheClerks() {
    TTcpRelay relay(server_->SocketPath());
    const auto opened = OpenedClerkThrough(relay);
    TClerkWindow& clerk = *opened;
    relay.BlackHole(true);
    relay.CutAll();
    QTRY_VERIFY_WITH_TIMEOUT(clerk.window.PanelText(2).startsWith(u"Нет связи с сервером"_qs),
                             2000);

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    bool inputHeld = false;
    QTimer watchdog;
    watchdog.setInterval(10);
    connect(&watchdog, &QTimer::timeout, this, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
        inputHeld = inputHeld || QGuiApplication::overrideCursor() != nullptr;
    });
    sinceTick.start();
    watchdog.start();
    QTest::qWait(6000);  // three questions to the server, two seconds each
    watchdog.stop();
    qInfo("a window waiting for its server: its thread stood still %lld ms at most (limit 100)",
          longestGap);
    QVERIFY2(longestGap < 100, qPrintable(QString::number(longestGap)));
    QVERIFY(!inputHeld);
    QVERIFY(clerk.window.PanelText(2).startsWith(u"Нет связи с сервером"_qs));

    relay.BlackHole(false);
    QTRY_COMPARE_WITH_TIMEOUT(clerk.window.PanelText(2), QString(), 10000);
    clerk.document.Apply(TChange::Add({"a", "b", "c", "d", "e", "f", "g", "h"}));
    QCOMPARE(clerk.document.Count(), 1);
    QVERIFY(clerk.dialogs.Boxes().empty());
}

// The server stops: the window says so without a box, tries again by itself, and follows the
// other clerk's changes once the server is back.
void SharedTest::aLostServerIsNotedAndTheWindowFollowsAgainOnceItIsBack() {
    const auto first = OpenedClerk();
    const auto second = OpenedClerk();
    server_->Stop();
    QTRY_VERIFY_WITH_TIMEOUT(first->window.PanelText(2).startsWith(u"Нет связи с сервером"_qs),
                             2000);
    QCOMPARE(first->dialogs.Unexpected(), 0);
    const TChange add = TChange::Add({"a", "b", "c", "d", "e", "f", "g", "h"});
    QVERIFY_THROWS_EXCEPTION(EInOutError, second->document.Apply(add));
    QCOMPARE(second->document.Count(), 0);
    server_->Start();
    second->document.Apply(add);
    QCOMPARE(second->document.Count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(first->Table().rowCount(), 2, 5000);
    QCOMPARE(first->window.PanelText(2), QString());
    QVERIFY(first->dialogs.Boxes().empty());
}

void SharedTest::theHistoryOfTheCurrentEntryNamesEachClerk() {
    const auto first = OpenedClerk();
    const auto second = OpenedClerk(TTestServer::kReader);
    first->document.Apply(TChange::Add({"vaz", "b", "c", "d", "e", "f", "g", "h"}));
    first->document.Apply(TChange::Add({"gaz", "b", "c", "d", "e", "f", "g", "h"}));
    first->document.Apply(TChange::Edit(0, {"zil", "b", "c", "d", "e", "f", "g", "h"}));
    first->document.Undo();
    QTRY_COMPARE_WITH_TIMEOUT(second->Table().rowCount(), 3, 1000);

    QAction* history = second->Command(u"ActionHistory");
    QVERIFY(history->isEnabled());
    QCOMPARE(history->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+H")));
    QTableView* table = second->window.findChild<QTableView*>(QStringLiteral("Curtable"));
    second->window.show();
    QVERIFY(QTest::qWaitForWindowActive(&second->window));
    table->setFocus();
    table->setCurrentIndex(second->Table().index(1, 2));
    history->trigger();
    auto* window = second->window.findChild<THistoryWindow*>();
    QVERIFY(window != nullptr);
    QCOMPARE(window->windowTitle(), QStringLiteral("История записи 1"));
    const QStringList missed = UnheardControls(window);
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join(u"; "_qs)));
    const THistoryModel& model = window->Model();
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Когда"));
    const QString clerk = QString::fromLatin1(TTestServer::kClerk);
    const QString expected[][4] = {
        {clerk, QStringLiteral("Изменена"), QStringLiteral("ZIL B C d e F G H"),
         QStringLiteral("VAZ B C d e F G H")},
        {clerk, QStringLiteral("Изменена"), QStringLiteral("VAZ B C d e F G H"),
         QStringLiteral("ZIL B C d e F G H")},
        {clerk, QStringLiteral("Добавлена"), QString(), QStringLiteral("VAZ B C d e F G H")}};
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(model.Text(row, THistoryModel::Who), expected[row][0]);
        QCOMPARE(model.Text(row, THistoryModel::What), expected[row][1]);
        QCOMPARE(model.Text(row, THistoryModel::Before), expected[row][2]);
        QCOMPARE(model.Text(row, THistoryModel::After), expected[row][3]);
        QCOMPARE(model.Text(row, THistoryModel::When).size(), 19);
    }
    QVERIFY(!window->Table()->accessibleName().isEmpty());
    // Exported byte for byte as the register's CSV export, and printed.
    QTemporaryDir folder;
    const QString csvPath = folder.filePath(QStringLiteral("history.csv"));
    second->dialogs.QueueFileChoice({.path = csvPath, .kind = 0});
    window->findChild<QPushButton*>(QStringLiteral("HistoryExport"))->click();
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QByteArray expectedCsv =
        "\xEF\xBB\xBF" + QStringLiteral("Когда;Кто;Изменение;Было;Стало\r\n").toUtf8();
    for (int row = 0; row < 3; ++row) {
        expectedCsv += (model.Text(row, THistoryModel::When) + u';' + expected[row][0] + u';' +
                        expected[row][1] + u';' + expected[row][2] + u';' + expected[row][3] +
                        QStringLiteral("\r\n"))
                           .toUtf8();
    }
    QCOMPARE(csv.readAll(), expectedCsv);
    const QString pdfPath = folder.filePath(QStringLiteral("history.pdf"));
    second->dialogs.QueuePrinterFile(pdfPath);
    window->findChild<QPushButton*>(QStringLiteral("HistoryPrint"))->click();
    QFile pdf(pdfPath);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.readAll().startsWith("%PDF"));
    auto* close = window->findChild<QPushButton*>(QStringLiteral("HistoryClose"));
    QVERIFY(close != nullptr);
    QCOMPARE(close->accessibleName(), QStringLiteral("Закрыть"));
    // Escape closes it; the focus is where it was.
    QTRY_VERIFY(window->isActiveWindow());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(second->window.findChild<THistoryWindow*>() == nullptr);
    QTRY_COMPARE(second->window.focusWidget(), table);
    QCOMPARE(second->dialogs.Unexpected(), 0);
}

void SharedTest::aFolderRegisterHasNoHistoryAndSaysWhy() {
    TClerkWindow folder;
    QAction* history = folder.Command(u"ActionHistory");
    QVERIFY(!history->isEnabled());
    QVERIFY(history->toolTip().startsWith(QStringLiteral("Только для общего регистра")));
    QCOMPARE(history->statusTip(), history->toolTip());
    const auto clerk = OpenedClerk();
    QVERIFY(clerk->Command(u"ActionHistory")->isEnabled());
    QVERIFY(
        clerk->Command(u"ActionHistory")->toolTip().startsWith(QStringLiteral("Все изменения")));
}

// Through the window: the list is one change on the server, which the other clerk's table
// shows, and one step of Undo; a reader is not offered the command.
void SharedTest::aListFromAFileComesIntoASharedRegisterAsOneChange() {
    const auto first = OpenedClerk();
    const auto second = OpenedClerk();
    first->document.Apply(TChange::Add({"VAZ", "b", "c", "d", "e", "f", "g", "h"}));
    QTemporaryDir folder;
    const QString path = folder.filePath(u"list.csv"_qs);
    QFile list(path);
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write(
        "gaz;blue;e789km;50;2007;petrov;oleg;road\r\nzil;red;k012hc;78;2011;sidorov;ivan;lane\r\n");
    list.close();
    QAction* addFromFile = first->Command(u"ActionAddFromFile");
    QVERIFY(addFromFile->isEnabled());
    first->dialogs.QueueOpenFile(path);
    first->dialogs.QueueListAnswer([](TListPreview&) { return true; });
    addFromFile->trigger();
    QCOMPARE(first->dialogs.Unexpected(), 0);
    QCOMPARE(first->document.Count(), 3);
    QCOMPARE(first->document.Register()->GetModel(2), std::string("ZIL"));
    QTRY_COMPARE_WITH_TIMEOUT(second->document.Count(), 3, 1000);
    QCOMPARE(second->document.Register()->GetNumber(1), std::string("E789KM"));

    QAction* undo = first->Command(u"ActionUndo");
    QCOMPARE(undo->text(), u"&Отменить добавление из файла 2 записей"_qs);
    undo->trigger();
    QCOMPARE(first->document.Count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(second->document.Count(), 1, 1000);

    const auto reader = OpenedClerk(TTestServer::kReader);
    QVERIFY(!reader->Command(u"ActionAddFromFile")->isEnabled());
}

void SharedTest::theHistorysCsvQuotesAsTheExportDoes() {
    TEntryChange change;
    change.madeAt = "2027-01-03 10:00:00";
    change.madeBy = "o\"brien";
    change.kind = static_cast<int>(TChangeKind::Add);
    change.after = TChange::TValues{"A", "B", "C", "D", "E", "F", "G", "ul. 1; kv. 2"};
    const THistoryModel model({change});
    QCOMPARE(model.Csv(), QByteArray("\xEF\xBB\xBF") +
                              QStringLiteral("Когда;Кто;Изменение;Было;Стало\r\n2027-01-03 "
                                             "10:00:00;\"o\"\"brien\";Добавлена;;\"A B C D E F G "
                                             "ul. 1; kv. 2\"\r\n")
                                  .toUtf8());
}

QTEST_MAIN(SharedTest)
#include "tst_shared.moc"
