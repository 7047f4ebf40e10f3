// The Sort window: a sort always has its key, keeps equal keys in their order, and
// "Отмена" leaves the register alone.
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "support/RegisterText.h"
#include "support/ToolFixture.h"
#include "ui/common/Cp1251.h"
#include "ui/common/ProgramFont.h"
#include "ui/tools/SortWindow.h"

// Drives the Sort window with mouse clicks and checks what each step does to the register and to
// the recorded calls on the main window. Before each test, init() builds the window over the same
// five records, so expected orders are written as strings of registration numbers. SortBy()
// performs a whole sort through the window, and Numbers() reads the resulting order back. Tests
// that need another register install it after init() and before opening the window.
class SortFormTest : public QObject, ToolWindowFixture<TSortWindow> {
    Q_OBJECT

private slots:
    void initTestCase() { UseProgramFont(); }
    void init();
    void cleanup() { TearDown(); }

    void sortNeedsACheckedOption();
    void sortByKey_data();
    void sortByKey();
    void equalKeysKeepTheOrderOfTheSortBefore();
    void sortOfAShortRegisterStillMarksTheDataChanged_data();
    void sortOfAShortRegisterStillMarksTheDataChanged();
    void cancelLeavesTheRegisterAsItWas_data();
    void cancelLeavesTheRegisterAsItWas();

private:
    QRadioButton* Option(int number) const {
        return Child<QRadioButton>(QStringLiteral("RadioButton"), number);
    }
    void SortBy(int option);
    QString Numbers() const;  // the registration numbers in registry order
};

// Keys repeat on purpose: В002ВВ stands before В001ВВ with the same year and surname, so a sort by
// either must leave them in that order, the reverse of their order by number. Reordering these
// records changes the expected strings in the tests below.
void SortFormTest::init() {
    Build(MakeRegister({
        {u"ВАЗ"_qs, {}, u"В002ВВ"_qs, {}, u"2010"_qs, u"Петров"_qs, {}, {}},
        {u"FORD"_qs, {}, u"А001АА"_qs, {}, u"2008"_qs, u"Иванов"_qs, {}, {}},
        {u"ВАЗ"_qs, {}, u"А003АА"_qs, {}, u"2012"_qs, u"Иванов"_qs, {}, {}},
        {u"AUDI"_qs, {}, u"С004СС"_qs, {}, u"2008"_qs, u"Сидоров"_qs, {}, {}},
        {u"ЗИЛ"_qs, {}, u"В001ВВ"_qs, {}, u"2010"_qs, u"Петров"_qs, {}, {}},
    }));
}

// Button 1 stays disabled until an option is checked, so the option must be clicked first. Each
// call opens the window anew, which lets one test chain several sorts.
void SortFormTest::SortBy(int option) {
    Open();
    QTest::mouseClick(Option(option), Qt::LeftButton);
    QTest::mouseClick(Button(1), Qt::LeftButton);
}

QString SortFormTest::Numbers() const {
    QStringList numbers;
    for (std::int32_t i = 0; i < Base().Count(); ++i) {
        // The register yields Windows-1251 text, so it is converted before being compared with the
        // UTF-16 literals.
        numbers << FromCp1251(Base().View(i, TField::Number));
    }
    return numbers.join(u' ');
}

void SortFormTest::sortNeedsACheckedOption() {
    Open();
    QVERIFY(!Button(1)->isEnabled());
    QCOMPARE(QApplication::focusWidget(), Button(2));  // options are no tab stops yet

    // A radio button becomes checked on release over it, so a press alone moves the focus without
    // making a choice.
    QTest::mousePress(Option(3), Qt::LeftButton);  // the focus arrives, the check does not
    QTest::mouseRelease(form_.get(), Qt::LeftButton, {}, QPoint(5, 150));
    QVERIFY(!Option(3)->isChecked());
    QVERIFY(!Button(1)->isEnabled());
    // Called directly, because a click on the disabled button would never reach the handler; with
    // no option checked it must neither reorder nor notify the main window.
    form_->SortClick();
    QCOMPARE(Numbers(), u"В002ВВ А001АА А003АА С004СС В001ВВ"_qs);
    QVERIFY(main_.Calls().isEmpty());

    QTest::mouseClick(Option(2), Qt::LeftButton);
    QVERIFY(Button(1)->isEnabled());
    QTest::mouseClick(Option(4), Qt::LeftButton);
    QVERIFY(!Option(2)->isChecked());
    QVERIFY(Button(1)->isEnabled());

    form_->close();
    Open();
    for (int i = 1; i <= 4; ++i) {
        QVERIFY(!Option(i)->isChecked());
    }
    QVERIFY(!Button(1)->isEnabled());
}

void SortFormTest::sortByKey_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("numbers");
    QTest::newRow("Марке: Latin before Cyrillic, equal models in old order")
        << 1 << u"С004СС А001АА В002ВВ А003АА В001ВВ"_qs;
    QTest::newRow("Номеру") << 2 << u"А001АА А003АА В001ВВ В002ВВ С004СС"_qs;
    // By year: 2008 gives А001АА and С004СС, 2010 gives В002ВВ and В001ВВ, 2012 gives А003АА; each
    // pair keeps its order from init().
    QTest::newRow("Году тех.осмотра") << 3 << u"А001АА С004СС В002ВВ В001ВВ А003АА"_qs;
    QTest::newRow("Фамилии владельца") << 4 << u"А001АА А003АА В002ВВ В001ВВ С004СС"_qs;
}

void SortFormTest::sortByKey() {
    QFETCH(int, option);
    QFETCH(QString, numbers);
    SortBy(option);
    QCOMPARE(Numbers(), numbers);
    QCOMPARE(main_.Calls(),
             (QStringList{u"ShowAllEntries"_qs, u"MarkChanged"_qs, u"SetMainEnabled(true)"_qs}));
    // The option number doubles as the TSortKey value, so the enum and the radio buttons must be
    // numbered alike. Exactly one change is expected per sort.
    QCOMPARE(main_.Changes(), std::vector{TChange::Sort(static_cast<TSortKey>(option))});
    QVERIFY(!form_->isVisible());
}

void SortFormTest::equalKeysKeepTheOrderOfTheSortBefore() {
    SortBy(2);
    // Sorting the initial order by surname alone would put В002ВВ first, so the result shows that
    // the earlier sort by number survives among equal surnames.
    SortBy(4);
    // Петров: В001ВВ before В002ВВ, as the sort by number left them.
    QCOMPARE(Numbers(), u"А001АА А003АА В001ВВ В002ВВ С004СС"_qs);
}

void SortFormTest::sortOfAShortRegisterStillMarksTheDataChanged_data() {
    QTest::addColumn<int>("entries");
    QTest::newRow("empty") << 0;
    QTest::newRow("one entry") << 1;
}

void SortFormTest::sortOfAShortRegisterStillMarksTheDataChanged() {
    QFETCH(int, entries);
    auto base = std::make_unique<Torvel>();
    for (int i = 0; i < entries; ++i) {
        AddEntry(*base, {u"ВАЗ"_qs, {}, u"А1"_qs, {}, {}, {}, {}, {}});
    }
    // Replaces the five records from init() and hands over ownership, so base must not be used
    // afterwards.
    InstallRegister(document_, std::move(base));
    SortBy(1);
    QCOMPARE(Base().Count(), entries);
    QCOMPARE(main_.Calls(),
             (QStringList{u"ShowAllEntries"_qs, u"MarkChanged"_qs, u"SetMainEnabled(true)"_qs}));
}

void SortFormTest::cancelLeavesTheRegisterAsItWas_data() {
    CloseRows("Отмена");
}

void SortFormTest::cancelLeavesTheRegisterAsItWas() {
    QFETCH(bool, byButton);
    Open();
    QTest::mouseClick(Option(2), Qt::LeftButton);
    CloseBy(byButton);
    QVERIFY(!form_->isVisible());
    QCOMPARE(Numbers(), u"В002ВВ А001АА А003АА С004СС В001ВВ"_qs);
    // Only the main window is enabled again; a MarkChanged entry here would mean that cancelling
    // had marked the data as changed.
    QCOMPARE(main_.Calls(), QStringList{u"SetMainEnabled(true)"_qs});
    // Checked while the window is still hidden, so the choice must be cleared by the time it has
    // closed, not at the next opening.
    QVERIFY(!Option(2)->isChecked());
    QVERIFY(!Button(1)->isEnabled());
}

QTEST_MAIN(SortFormTest)
#include "tst_sortform.moc"
