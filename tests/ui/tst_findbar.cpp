// The find bar of the main window: where it sits and what it leaves when closed, what it
// finds as the user types, that the newest keystroke wins, the commands that close it, and
// what a screen reader hears.
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <atomic>
#include <memory>
#include <vector>

#include "document/RegisterDocument.h"
#include "os/InOutError.h"
#include "registry/AutoArray.h"
#include "registry/EntryFinder.h"
#include "support/Documents.h"
#include "support/Find.h"
#include "support/ProgramFixture.h"
#include "support/RegisterText.h"
#include "tools/BazaGenerator.h"
#include "ui/speech/Announcer.h"
#include "ui/table/CurtableModel.h"
#include "ui/table/FindRunner.h"
#include "ui/tools/ToolWindow.h"

namespace {

// Every letter that misleads: Ё/ё beside Е/е, plates typed in both alphabets, "Ъ", and the
// letters of 0x80..0xBF (Ђ, І, Ґ) beside the Russian ones they resemble.
const QStringList kLines{
    QStringLiteral("ваз-2107 белый а123вс 77 2008 иванов иван ул. ленина 5"),
    QStringLiteral("газ-3110 черный A123BC 77 2007 ёлкин пётр ул. тверская 8"),
    QStringLiteral("уаз-469 хаки н678ха 40 2008 елкин петр ул. мира 77"),
    QStringLiteral("ока-1111 желтый у123мн 50 2007 объездов ђорђе ул. ђурђа 1"),
    QStringLiteral("зил-130 голубой х456но 71 2006 іванов ґанко пр. ленина 70"),
    QStringLiteral("audi-80 синий K001MH 77 2006 ivanov ivan street 210"),
};

const QRect kTableRoom{0, 42, 648, 314};

QImage Picture(QWidget& widget) {
    return widget.grab().toImage();
}

// Keys as a keyboard in the Russian layout sends them: each key press carries its letter.
void TypeKeys(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Big enough that a find over it takes a while.
std::unique_ptr<Torvel> BigRegister() {
    auto registry = std::make_unique<Torvel>();
    for (std::uint64_t i = 0; i < 400'000; ++i) {
        const auto v = bazagen::EntryValues(1, i);
        registry->Add(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    }
    return registry;
}

}  // namespace

class TestFindBar : public QObject, public ProgramFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void barSitsBetweenTableAndStatusBarAndLeavesNoTrace();
    void filters_data();
    void filters();
    void choicesFilterAtOnce();
    void typingEndsWithTheLastQuery();
    void newestQueryWins();
    void findHoldsTheRegisterWhileReading();
    void commandsCloseTheBar_data();
    void commandsCloseTheBar();
    void countAndUnsavedFlagStay();
    void recordNumbersStayRegisterPositions();
    void screenReaderHearsNamesAndCount();
    void countIsSpokenOnceTheTypingPauses_data();
    void countIsSpokenOnceTheTypingPauses();
    void closingIsSpokenOnlyWhenTheUserCloses();
    void resultCarriesItsDescription();
    void yearWaysOnlyForTheYear();
    void openBarIsDrawnWhole();

private:
    void OpenRegister();
    void OpenBar();
    void Type(const QString& text);
    QStringList NumbersShown() const;
    QLineEdit* Text() const { return Find<QLineEdit>(main(), u"FindText"_qs); }
    QWidget* Bar() const { return Find<QWidget>(main(), u"FindBar"_qs); }
    QLabel* Count() const { return Find<QLabel>(main(), u"FindCount"_qs); }
    TMainWindow& main() const { return windows_->Form1; }
};

void TestFindBar::init() {
    QVERIFY(EnterFolder());
    OpenRegister();
}

void TestFindBar::cleanup() {
    QVERIFY(LeaveFolder());
}

void TestFindBar::OpenRegister() {
    QVERIFY(OpenRegisterLines(*windows_, kLines));
}

void TestFindBar::OpenBar() {
    QVERIFY(Action(main(), u"ActionFind"_qs)->isEnabled());
    Action(main(), u"ActionFind"_qs)->trigger();
    QVERIFY(Bar()->isVisible());
}

void TestFindBar::Type(const QString& text) {
    Text()->clear();
    TypeKeys(Text(), text);
}

QStringList TestFindBar::NumbersShown() const {
    QStringList numbers;
    const TCurtableModel& model = windows_->Form1.TableModel();
    for (int row = 1; row < model.rowCount(); ++row) {
        numbers << model.index(row, TCurtableModel::Number).data().toString();
    }
    return numbers;
}

// Open, the table gives up its bottom to the bar and the status bar stays; closed, the window
// is drawn exactly as before it opened.
void TestFindBar::barSitsBetweenTableAndStatusBarAndLeavesNoTrace() {
    Action(main(), u"ActionShowAll"_qs)->trigger();
    QTableView* table = Curtable(main());
    table->setFocus();
    QCOMPARE(table->geometry(), kTableRoom);
    const QRect status = StatusBar1(main())->geometry();
    QWidget* area = main().centralWidget();
    const QImage before = Picture(*area);

    OpenBar();
    QVERIFY(Text()->hasFocus());
    const QRect bar = Bar()->geometry();
    QCOMPARE(bar.left(), 0);
    QCOMPARE(bar.width(), 648);
    QCOMPARE(bar.bottom(), kTableRoom.bottom());
    QCOMPARE(table->geometry().top(), kTableRoom.top());
    QCOMPARE(table->geometry().bottom() + 1, bar.top());
    QCOMPARE(StatusBar1(main())->geometry(), status);
    QCOMPARE(Count()->text(), u"Найдено: 6"_qs);  // nothing typed: every entry
    for (QWidget* control : Bar()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isVisible()) {
            QVERIFY2(QRect(QPoint(), bar.size()).contains(control->geometry()),
                     qPrintable(control->objectName()));
        }
    }

    Type(u"иванов"_qs);
    QTRY_COMPARE(NumbersShown(), (QStringList{u"1"_qs}));
    QTest::keyClick(Text(), Qt::Key_Escape);
    QVERIFY(!Bar()->isVisible());
    QCOMPARE(table->geometry(), kTableRoom);
    QCOMPARE(NumbersShown().size(), kLines.size());
    QVERIFY(table->hasFocus());
    QCOMPARE(Picture(*area), before);

    OpenBar();
    QCOMPARE(Text()->selectedText(), u"иванов"_qs);  // the last text, ready to be typed over
    QTRY_COMPARE(NumbersShown(), (QStringList{u"1"_qs}));
    QTest::mouseClick(Find<QToolButton>(main(), u"FindClose"_qs), Qt::LeftButton);
    QVERIFY(!Bar()->isVisible());
    QCOMPARE(Picture(*area), before);
}

void TestFindBar::filters_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("where");  // 0: all fields, 1..8: the fields in column order
    QTest::addColumn<int>("how");    // 0 contains, 1 starts with, 2 equals
    QTest::addColumn<QStringList>("numbers");
    const auto rows = [](std::initializer_list<const char*> numbers) {
        QStringList list;
        for (const char* n : numbers) {
            list << QString::fromLatin1(n);
        }
        return list;
    };
    QTest::newRow("yo is ye, any case") << u"ЁЛКИН"_qs << 0 << 0 << rows({"2", "3"});
    QTest::newRow("ye finds yo") << u"петр"_qs << 7 << 0 << rows({"2", "3"});
    QTest::newRow("plate typed in Latin") << u"a123bc"_qs << 3 << 0 << rows({"1", "2"});
    QTest::newRow("plate typed in Cyrillic") << u"К001МН"_qs << 0 << 0 << rows({"6"});
    QTest::newRow("Latin stays Latin outside the plate") << u"ivanov"_qs << 0 << 0 << rows({"6"});
    QTest::newRow("И is not І") << u"иванов"_qs << 6 << 0 << rows({"1"});
    QTest::newRow("letters of 0x80..0xBF fold") << u"ЂУРЂА"_qs << 0 << 0 << rows({"4"});
    QTest::newRow("hard sign") << u"ОБЪЕЗД"_qs << 0 << 0 << rows({"4"});
    QTest::newRow("words in any fields") << u" иванов   77 "_qs << 0 << 0 << rows({"1"});
    QTest::newRow("words in one field") << u"иванов 77"_qs << 6 << 0 << rows({});
    QTest::newRow("starts with") << u"ул. м"_qs << 8 << 1 << rows({"3"});
    QTest::newRow("equals") << u"77"_qs << 4 << 2 << rows({"1", "2", "6"});
    QTest::newRow("a character the register cannot hold") << u"иван☺"_qs << 0 << 0 << rows({});
    QTest::newRow("year before") << u"2008"_qs << 5 << 3 << rows({"2", "4", "5", "6"});
    QTest::newRow("year not after") << u" 2006 "_qs << 5 << 4 << rows({"5", "6"});
    QTest::newRow("year not after, typed no year") << u"2006г"_qs << 5 << 4 << rows({});
}

void TestFindBar::filters() {
    QFETCH(QString, typed);
    QFETCH(int, where);
    QFETCH(int, how);
    QFETCH(QStringList, numbers);
    OpenBar();
    Find<QComboBox>(main(), u"FindField"_qs)->setCurrentIndex(where);
    Find<QComboBox>(main(), u"FindHow"_qs)->setCurrentIndex(how);
    Type(typed);
    QTRY_COMPARE(NumbersShown(), numbers);
    QCOMPARE(Count()->text(), u"Найдено: "_qs + QString::number(numbers.size()));
    QCOMPARE(Curtable(main())->model()->index(0, 1).data().toString(), u"Модель"_qs);
}

void TestFindBar::choicesFilterAtOnce() {
    OpenBar();
    Type(u"77"_qs);
    QTRY_COMPARE(NumbersShown(), (QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"6"_qs}));
    Find<QComboBox>(main(), u"FindField"_qs)->setCurrentIndex(8);  // the address
    QTRY_COMPARE(NumbersShown(), (QStringList{u"3"_qs}));
    Find<QComboBox>(main(), u"FindHow"_qs)->setCurrentIndex(1);  // starts with
    QTRY_COMPARE(NumbersShown(), QStringList());
}

// Typed fast, with a letter taken back on the way: the table ends with the last query's
// entries and stays so.
void TestFindBar::typingEndsWithTheLastQuery() {
    OpenBar();
    TypeKeys(Text(), u"ивано"_qs);
    QTest::keyClick(Text(), Qt::Key_Backspace);
    QTest::keyClick(Text(), Qt::Key_Backspace);
    TypeKeys(Text(), u"ул"_qs);
    QCOMPARE(Text()->text(), u"иваул"_qs);
    QTRY_COMPARE(Count()->text(), u"Найдено: 0"_qs);
    QTest::keyClick(Text(), Qt::Key_Backspace);
    QTest::keyClick(Text(), Qt::Key_Backspace);
    QTRY_COMPARE(NumbersShown(), (QStringList{u"1"_qs}));
    QTest::qWait(100);  // nothing older arrives late
    QCOMPARE(NumbersShown(), (QStringList{u"1"_qs}));
}

// Queries started one after another on a big register, faster than any of them ends: only
// the last is delivered, and it is the whole result.
void TestFindBar::newestQueryWins() {
    const std::unique_ptr<Torvel> big = BigRegister();
    Torvel& registry = *big;
    const TReadLease lease = windows_->document.ReadLease();
    std::vector<std::vector<std::int32_t>> delivered;
    TFindRunner runner(
        [&delivered](std::vector<std::int32_t> found) { delivered.push_back(std::move(found)); },
        [](const std::exception_ptr&) { QFAIL("the find failed"); });
    const std::string typed = registry.GetSurname(0);
    for (std::size_t length = 1; length <= typed.size(); ++length) {
        runner.Start(registry,
                     TFindQuery(typed.substr(0, length), std::nullopt, TFindHow::Contains), lease);
    }
    const std::string common = W(u"о"_qs);
    runner.Start(registry, TFindQuery(common, std::nullopt, TFindHow::Contains), lease);
    QTRY_VERIFY(!runner.Busy());
    QTest::qWait(50);
    QCOMPARE(delivered.size(), std::size_t{1});
    const std::atomic<bool> wanted{false};
    TEntryFinder reference;
    QVERIFY(
        delivered.front() ==
        *reference.Find(registry, TFindQuery(common, std::nullopt, TFindHow::Contains), wanted));
    QVERIFY(delivered.front().size() > 1000);
}

// A find keeps the register from changing while it reads it, and lets go of it once its
// result is in or it is stopped.
void TestFindBar::findHoldsTheRegisterWhileReading() {
    const std::unique_ptr<Torvel> registry = BigRegister();
    TRegisterDocument& document = windows_->document;
    const std::int32_t before = document.Count();
    TFindRunner runner([](std::vector<std::int32_t>) {},
                       [](const std::exception_ptr&) { QFAIL("the find failed"); });
    const TFindQuery query(W(u"о"_qs), std::nullopt, TFindHow::Contains);
    const TChange added = TChange::Add({"a", "b", "c", "d", "e", "f", "g", "h"});
    runner.Start(*registry, query, document.ReadLease());
    try {
        document.Apply(added);
        QFAIL("a change went through while a find read the register");
    } catch (const EInOutError& error) {
        QCOMPARE(error.Code(), EInOutError::kRegisterBeingRead);
    }
    QCOMPARE(document.Count(), before);
    runner.Stop();
    QCOMPARE(document.Apply(added), TChangeOutcome::Made);
    runner.Start(*registry, query, document.ReadLease());
    QTRY_VERIFY(!runner.Busy());
    QCOMPARE(document.Apply(added), TChangeOutcome::Made);
    QCOMPARE(document.Count(), before + 2);
}

void TestFindBar::commandsCloseTheBar_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("input");  // what the input box gets, if it is asked
    QTest::addColumn<int>("answer");     // the question's answer, if one is asked: 1 Yes, 0 No
    QTest::newRow("Show all") << u"ActionShowAll"_qs << QString() << -1;
    QTest::newRow("Show") << u"ActionShow"_qs << u"2"_qs << -1;
    QTest::newRow("Delete, cancelled") << u"ActionDelete"_qs << QString() << -1;
    QTest::newRow("Search") << u"ActionSearch"_qs << QString() << -1;
    QTest::newRow("Sort") << u"ActionSort"_qs << QString() << -1;
    QTest::newRow("Add") << u"ActionAdd"_qs << QString() << -1;
    QTest::newRow("Edit") << u"ActionEdit"_qs << QString() << -1;
    QTest::newRow("Open, answered No") << u"ActionOpen"_qs << QString() << 0;
}

void TestFindBar::commandsCloseTheBar() {
    QFETCH(QString, action);
    QFETCH(QString, input);
    QFETCH(int, answer);
    OpenBar();
    Type(u"иванов"_qs);
    QTRY_COMPARE(NumbersShown(), (QStringList{u"1"_qs}));
    if (action == u"ActionShow"_qs || action == u"ActionDelete"_qs) {
        windows_->dialogs.QueueInput(input);
    }
    if (answer >= 0) {
        windows_->dialogs.QueueAnswer(answer ? TAnswer::Yes : TAnswer::No);
    }
    Action(main(), action)->trigger();
    QVERIFY(windows_->dialogs.AllAnswersUsed());
    QVERIFY(!Bar()->isVisible());
    QCOMPARE(Curtable(main())->geometry(), kTableRoom);
    if (action == u"ActionShow"_qs) {
        QCOMPARE(NumbersShown(), (QStringList{u"2"_qs}));
    } else if (!main().isEnabled()) {  // a tool window is open: the table shows every entry
        QCOMPARE(NumbersShown().size(), kLines.size());
    }
    for (QWidget* tool :
         {static_cast<QWidget*>(&windows_->Form2), static_cast<QWidget*>(&windows_->Form3),
          static_cast<QWidget*>(&windows_->Form4), static_cast<QWidget*>(&windows_->Form5)}) {
        if (tool->isVisible()) {
            tool->close();
        }
    }
}

// Finding changes nothing: the status bar keeps the register's count, Save stays disabled.
void TestFindBar::countAndUnsavedFlagStay() {
    OpenBar();
    Type(u"петр"_qs);
    QTRY_COMPARE(NumbersShown().size(), 2);
    QCOMPARE(main().PanelText(1), u"Записей: 6"_qs);
    QVERIFY(!Action(main(), u"ActionSave"_qs)->isEnabled());
    QVERIFY(windows_->document.Saved());
    QVERIFY(main().isEnabled());
}

// The numbers beside the found entries are their places in the register: Delete with the
// number the clerk sees removes that entry.
void TestFindBar::recordNumbersStayRegisterPositions() {
    OpenBar();
    Type(u"объезд"_qs);
    QTRY_COMPARE(NumbersShown(), (QStringList{u"4"_qs}));
    windows_->dialogs.QueueInput(u"4"_qs);
    windows_->dialogs.QueueAnswer(TAnswer::Yes);
    Action(main(), u"ActionDelete"_qs)->trigger();
    QVERIFY(windows_->dialogs.AllAnswersUsed());
    QCOMPARE(windows_->document.Count(), 5);
    for (std::int32_t i = 0; i < 5; ++i) {
        QVERIFY(!EntryText(*windows_->document.Register(), i).contains(u"Объездов"_qs));
    }
}

void TestFindBar::screenReaderHearsNamesAndCount() {
    OpenBar();
    QCOMPARE(Text()->accessibleName(), u"Текст для поиска"_qs);
    QCOMPARE(Find<QComboBox>(main(), u"FindField"_qs)->accessibleName(), u"Где искать"_qs);
    QCOMPARE(Find<QComboBox>(main(), u"FindHow"_qs)->accessibleName(), u"Как искать"_qs);
    QVERIFY(!Find<QToolButton>(main(), u"FindClose"_qs)->accessibleName().isEmpty());
    // The count is the label's name, and each filter tells that the name changed (the
    // offscreen platform has no accessibility bridge to catch the event itself).
    Type(u"иванов"_qs);
    QTRY_COMPARE(NumbersShown(), (QStringList{u"1"_qs}));
    QAccessibleInterface* count = QAccessible::queryAccessibleInterface(Count());
    QCOMPARE(count->text(QAccessible::Name), u"Найдено: 1"_qs);
}

// "Раньше" and "Не позже" are offered while the year of inspection is chosen; another field
// takes them away, and a way of them that was chosen gives way to "Содержит".
void TestFindBar::yearWaysOnlyForTheYear() {
    OpenBar();
    auto* where = Find<QComboBox>(main(), u"FindField"_qs);
    auto* how = Find<QComboBox>(main(), u"FindHow"_qs);
    const auto ways = [how] {
        QStringList texts;
        for (int i = 0; i < how->count(); ++i) {
            texts << how->itemText(i);
        }
        return texts;
    };
    const QStringList textWays{u"Содержит"_qs, u"Начинается с"_qs, u"Совпадает"_qs};
    QCOMPARE(ways(), textWays);
    where->setCurrentIndex(5);
    QCOMPARE(where->currentText(), u"Дата т.о."_qs);
    QCOMPARE(ways(), (textWays + QStringList{u"Раньше"_qs, u"Не позже"_qs}));
    how->setCurrentIndex(4);
    Type(u"2007"_qs);
    QTRY_COMPARE(NumbersShown(), (QStringList{u"2"_qs, u"4"_qs, u"5"_qs, u"6"_qs}));
    QCOMPARE(main().FindDescription(), u"Результат поиска: Дата т.о. не позже 2007"_qs);
    where->setCurrentIndex(0);
    QCOMPARE(ways(), textWays);
    QCOMPARE(how->currentIndex(), 0);
    QTRY_COMPARE(NumbersShown(), (QStringList{u"2"_qs, u"4"_qs}));  // contains "2007"
    where->setCurrentIndex(5);
    how->setCurrentIndex(1);  // a text way stays when the field changes
    where->setCurrentIndex(1);
    QCOMPARE(how->currentIndex(), 1);
}

// What the confirmations' notification says after each step; a step may say nothing.
void TestFindBar::countIsSpokenOnceTheTypingPauses_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("where");
    QTest::addColumn<QString>("said");
    QTest::newRow("found") << u"иванов"_qs << 0 << u"Найдено: 1 запись"_qs;
    QTest::newRow("found, more than one") << u"ёлкин"_qs << 0 << u"Найдено: 2 записи"_qs;
    QTest::newRow("found nothing") << u"сидоров"_qs << 0 << u"Ничего не найдено"_qs;
    QTest::newRow("a letter no entry can hold") << u"€"_qs << 0 << u"Ничего не найдено"_qs;
    QTest::newRow("another field") << u"ленина"_qs << 8 << u"Найдено: 2 записи"_qs;
}

void TestFindBar::countIsSpokenOnceTheTypingPauses() {
    QFETCH(QString, typed);
    QFETCH(int, where);
    QFETCH(QString, said);
    auto* announcer = main().findChild<TAnnouncer*>(u"Announcer"_qs);
    QVERIFY(announcer);
    QSignalSpy spoken(announcer, &TAnnouncer::Spoken);
    QTRY_COMPARE(spoken.size(), 1);  // the Open's own
    spoken.clear();
    OpenBar();
    Find<QComboBox>(main(), u"FindField"_qs)->setCurrentIndex(where);
    Type(typed);
    QTRY_COMPARE(spoken.size(), 1);
    QCOMPARE(spoken.takeFirst().at(0).toString(), said);
    QTest::qWait(900);
    QCOMPARE(spoken.size(), 0);  // said once, not letter by letter
    // Emptied, the field shows every entry again.
    Text()->clear();
    QTRY_COMPARE(spoken.size(), 1);
    QCOMPARE(spoken.takeFirst().at(0).toString(), u"Показаны все записи: 6"_qs);
}

// Escape and the close button say that every entry is back; a command that closes the bar
// says only what it did, and the bar opened again tells its count anew.
void TestFindBar::closingIsSpokenOnlyWhenTheUserCloses() {
    auto* announcer = main().findChild<TAnnouncer*>(u"Announcer"_qs);
    QSignalSpy spoken(announcer, &TAnnouncer::Spoken);
    QTRY_COMPARE(spoken.size(), 1);  // the Open's own
    spoken.clear();
    OpenBar();
    QTest::qWait(900);
    QCOMPARE(spoken.size(), 0);  // an empty field: the table shows what it showed
    Type(u"иванов"_qs);
    QTRY_COMPARE(spoken.size(), 1);
    spoken.clear();
    QTest::keyClick(Text(), Qt::Key_Escape);
    QVERIFY(!Bar()->isVisible());
    QTRY_COMPARE(spoken.size(), 1);
    QCOMPARE(spoken.takeFirst().at(0).toString(), u"Показаны все записи: 6"_qs);

    OpenBar();
    QTRY_COMPARE(spoken.size(), 1);
    QCOMPARE(spoken.takeFirst().at(0).toString(), u"Найдено: 1 запись"_qs);
    Find<QToolButton>(main(), u"FindClose"_qs)->click();
    QTRY_COMPARE(spoken.size(), 1);
    QCOMPARE(spoken.takeFirst().at(0).toString(), u"Показаны все записи: 6"_qs);

    OpenBar();
    QTRY_COMPARE(spoken.size(), 1);
    spoken.clear();
    windows_->dialogs.QueueInput(u"2"_qs);
    Action(main(), u"ActionShow"_qs)->trigger();
    QVERIFY(!Bar()->isVisible());
    QTRY_COMPARE(spoken.size(), 1);
    QCOMPARE(spoken.takeFirst().at(0).toString(), u"Показана запись 2"_qs);
    QTest::qWait(900);
    QCOMPARE(spoken.size(), 0);
}

void TestFindBar::resultCarriesItsDescription() {
    QCOMPARE(main().FindDescription(), QString());
    OpenBar();
    Find<QComboBox>(main(), u"FindField"_qs)->setCurrentIndex(6);
    Type(u"  иванов "_qs);
    QTRY_COMPARE(NumbersShown(), (QStringList{u"1"_qs}));
    QCOMPARE(main().FindDescription(), u"Результат поиска: Фамилия содержит иванов"_qs);
    QCOMPARE(main().TableModel().ShownEntries(), std::vector<std::int32_t>{0});
}

// The bar drawn in the window: its controls side by side, the count readable, the table's
// last row above it. With ORVEL_SCREENSHOT set, the picture is written there (the one in
// docs/find-bar.png comes from here).
void TestFindBar::openBarIsDrawnWhole() {
    OpenBar();
    Type(u"ов"_qs);
    QTRY_COMPARE(Count()->text(), u"Найдено: 3"_qs);
    main().repaint();
    const QImage picture = Picture(main());
    const QRect bar = Bar()->geometry().translated(main().centralWidget()->pos());
    QVERIFY(picture.rect().contains(bar));
    const QImage barPicture = picture.copy(bar);
    QVERIFY(barPicture.pixelColor(bar.width() / 2, bar.height() / 2).isValid());
    QVERIFY(Count()->width() >= Count()->sizeHint().width());
    QVERIFY(Text()->geometry().right() <
            Find<QComboBox>(main(), u"FindField"_qs)->geometry().left());
    const QByteArray path = qgetenv("ORVEL_SCREENSHOT");
    if (!path.isEmpty()) {
        QVERIFY(picture.save(QString::fromLocal8Bit(path)));
    }
}

QTEST_MAIN(TestFindBar)
#include "tst_findbar.moc"
