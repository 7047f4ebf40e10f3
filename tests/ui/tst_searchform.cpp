// The Search window: criteria normalised as the entry stores values, results by registry
// position, and the window's own state.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>
#include <vector>

#include "support/RegisterText.h"
#include "support/ToolFixture.h"
#include "ui/common/ProgramFont.h"
#include "ui/tools/SearchWindow.h"

using Criteria = QList<QPair<int, QString>>;  // box number, text typed beside it
using Indices = std::vector<std::int32_t>;

// Needed for the vector to be stored in a QVariant for QFETCH; Qt registers the QList of pairs
// behind Criteria by itself.
Q_DECLARE_METATYPE(Indices)

class SearchFormTest : public QObject, ToolWindowFixture<TSearchWindow> {
    Q_OBJECT

private slots:
    void initTestCase() { UseProgramFont(); }
    void init();
    void cleanup() { TearDown(); }

    void buttonFollowsTheBoxesOnly();
    void search_data();
    void search();
    void reopeningStartsEmpty();
    void closingTouchesNothing_data();
    void closingTouchesNothing();

private:
    // Box and field go by the same number, 1 to 8: Box(6) switches on the text in Field(6).
    QCheckBox* Box(int number) const {
        return Child<QCheckBox>(QStringLiteral("CheckBox"), number);
    }
};

void SearchFormTest::init() {
    // Five entries, found by their positions 0 to 4. Models and colours come in mixed case
    // ("ford", "синий") to show that the case typed does not matter.
    Build(MakeRegister({
        {u"ВАЗ-2107"_qs, u"Красный"_qs, u"А123ВС"_qs, u"77"_qs, u"2008"_qs, u"Иванов"_qs,
         u"Иван"_qs, u"Ул. Ленина 5"_qs},
        {u"ford"_qs, u"Синий"_qs, u"В456ОР"_qs, u"50"_qs, u"2010"_qs, u"Петров"_qs, u"Пётр"_qs,
         u"Ул. Мира 1"_qs},
        {u"ВАЗ-2107"_qs, u"синий"_qs, u"С789ТУ"_qs, u"77"_qs, u"2008"_qs, u"Сидоров"_qs, u"Иван"_qs,
         u"Пр. Мира 3"_qs},
        {u"LADA"_qs, u"Белый"_qs, u"Е111КХ"_qs, u"99"_qs, u"2012"_qs, u"Иванов"_qs, u"Сергей"_qs,
         u"Ул. Садовая 2"_qs},
        {u"ВАЗ-2107"_qs, u"Белый"_qs, u"М222НО"_qs, u"77"_qs, u"2010"_qs, u"Иванов"_qs, u"Иван"_qs,
         u"Ул. Ленина 7"_qs},
    }));
}

void SearchFormTest::buttonFollowsTheBoxesOnly() {
    Open();
    QVERIFY(!Button(1)->isEnabled());
    // Text without a checked box must leave the button off.
    Field(2)->setText(u"Синий"_qs);
    QVERIFY(!Button(1)->isEnabled());
    QTest::mouseClick(Box(3), Qt::LeftButton);
    QVERIFY(Button(1)->isEnabled());
    // With box 8 checked as well, unchecking box 3 keeps the button on; it goes off with the last
    // box.
    Box(8)->setChecked(true);
    QTest::mouseClick(Box(3), Qt::LeftButton);
    QVERIFY(Button(1)->isEnabled());
    Box(8)->setChecked(false);
    QVERIFY(!Button(1)->isEnabled());
}

void SearchFormTest::search_data() {
    QTest::addColumn<Criteria>("criteria");
    QTest::addColumn<Indices>("found");

    QTest::newRow("model typed in small letters")
        << Criteria{{1, u"ваз-2107"_qs}} << Indices{0, 2, 4};
    QTest::newRow("Latin model typed in small letters") << Criteria{{1, u"ford"_qs}} << Indices{1};
    QTest::newRow("surname typed in small letters")
        << Criteria{{6, u"иванов"_qs}} << Indices{0, 3, 4};
    // Blanks around a colour or surname are dropped before comparing. The rows below show that for
    // region, year, model and number they count, so "77 " does not find "77".
    QTest::newRow("colour with blanks around matches")
        << Criteria{{2, u"  СИНИЙ "_qs}} << Indices{1, 2};
    QTest::newRow("surname with blanks around matches")
        << Criteria{{6, u" петров "_qs}} << Indices{1};
    QTest::newRow("address of several words") << Criteria{{8, u"ул. ленина 7"_qs}} << Indices{4};
    QTest::newRow("region with a trailing blank does not match")
        << Criteria{{4, u"77 "_qs}} << Indices{};
    QTest::newRow("year with a leading blank does not match")
        << Criteria{{5, u" 2008"_qs}} << Indices{};
    QTest::newRow("model with a leading blank does not match")
        << Criteria{{1, u" ваз-2107"_qs}} << Indices{};
    QTest::newRow("number with a trailing blank does not match")
        << Criteria{{3, u"а123вс "_qs}} << Indices{};
    // Criteria narrow each other: region 77 has entries 0, 2 and 4, year 2010 has 1 and 4, and
    // only 4 has both.
    QTest::newRow("region and year as typed")
        << Criteria{{4, u"77"_qs}, {5, u"2010"_qs}} << Indices{4};
    QTest::newRow("several boxes combine")
        << Criteria{{1, u"ваз-2107"_qs}, {4, u"77"_qs}, {7, u"иван"_qs}, {2, u"белый"_qs}}
        << Indices{4};
    QTest::newRow("checked box with an empty field alone searches nothing")
        << Criteria{{1, QString()}} << Indices{};
    // The empty field is passed over and not compared, so the colour alone decides: entries 3 and
    // 4.
    QTest::newRow("checked box with an empty field beside another")
        << Criteria{{1, QString()}, {2, u"белый"_qs}} << Indices{3, 4};
    // The surname alone would find 0, 3 and 4; the character that cannot be stored makes the whole
    // search come out empty.
    QTest::newRow("character the register cannot hold finds nothing")
        << Criteria{{6, u"Иванов"_qs}, {8, u"Ул. 😀"_qs}} << Indices{};
    QTest::newRow("no entry has the value") << Criteria{{3, u"х000хх"_qs}} << Indices{};
}

void SearchFormTest::search() {
    QFETCH(Criteria, criteria);
    QFETCH(Indices, found);
    Open();
    Field(1)->setText(u"FORD"_qs);  // typed, but its box stays unchecked
    for (const auto& [box, text] : criteria) {
        Field(box)->setText(text);
        Box(box)->setChecked(true);
    }
    // Text of the register before the search, compared at the end to prove that searching changes
    // no entry.
    const std::string before = RegisterRows(Base());

    QTest::mouseClick(Button(1), Qt::LeftButton);

    QCOMPARE(main_.Rows(), found);
    // Both calls are expected in this order even when nothing is found; ShowRows then gets an
    // empty list.
    QCOMPARE(main_.Calls(), (QStringList{u"ShowRows"_qs, u"SetMainEnabled(true)"_qs}));
    QCOMPARE(dialogs_.Texts(),
             found.empty() ? QStringList{u"Ничего не найдено!"_qs} : QStringList{});
    // Only an empty result brings up a box, so only then is there a first one to look at.
    if (found.empty()) {
        QCOMPARE(dialogs_.Boxes().front().kind, TBoxKind::Plain);
    }
    QVERIFY(!form_->isVisible());
    QCOMPARE(RegisterRows(Base()), before);
}

void SearchFormTest::reopeningStartsEmpty() {
    Open();
    Field(6)->setText(u"Иванов"_qs);
    Box(6)->setChecked(true);
    QTest::mouseClick(Button(1), Qt::LeftButton);
    // Closing after a search unchecks the boxes at once, while the typed text is cleared only by
    // the next Open().
    for (int i = 1; i <= 8; ++i) {
        QVERIFY(!Box(i)->isChecked());
    }
    QCOMPARE(Field(6)->text(), u"Иванов"_qs);  // kept until the next opening

    Open();
    QCOMPARE(Texts(8), QStringList(8, QString()));
    for (int i = 1; i <= 8; ++i) {
        QVERIFY(!Box(i)->isChecked());
    }
    QVERIFY(!Button(1)->isEnabled());
}

void SearchFormTest::closingTouchesNothing_data() {
    // CloseRows supplies the rows with the byButton column that the test fetches.
    CloseRows("Закрыть");
}

void SearchFormTest::closingTouchesNothing() {
    QFETCH(bool, byButton);
    Open();
    // A criterion that would match three entries is set up, so that a search run by closing would
    // show as a ShowRows call.
    Field(1)->setText(u"ваз-2107"_qs);
    Box(1)->setChecked(true);
    CloseBy(byButton);
    QVERIFY(!form_->isVisible());
    // The main window is enabled again and gets no new rows, so its table stays as it was.
    QCOMPARE(main_.Calls(), QStringList{u"SetMainEnabled(true)"_qs});
    QVERIFY(dialogs_.Boxes().empty());
    QVERIFY(!Box(1)->isChecked());
    QVERIFY(!Button(1)->isEnabled());
}

QTEST_MAIN(SearchFormTest)
#include "tst_searchform.moc"
