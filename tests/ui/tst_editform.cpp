// The Edit window: looking an entry up by its record number, and writing it back only
// after a lookup of this opening.
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "support/AccessibleControls.h"
#include "support/RegisterText.h"
#include "support/ToolFixture.h"
#include "ui/common/ProgramFont.h"
#include "ui/tools/EditWindow.h"

namespace {

// Entry n (1-based) of the test register.
std::array<QString, 8> Entry(int n) {
    // Only colour, region and first name are the same in all entries; the other five values carry
    // n, so a mixed-up entry shows in a comparison. The plate pads n to three digits and the year
    // to two: entry 4 has А004ВС and 2004, entry 10 has А010ВС and 2010.
    return {u"ВАЗ-210%1"_qs.arg(n),
            u"Белый"_qs,
            u"А%1ВС"_qs.arg(n, 3, 10, QChar(u'0')),
            u"77"_qs,
            u"20%1"_qs.arg(n, 2, 10, QChar(u'0')),
            u"Иванов%1"_qs.arg(n),
            u"Иван"_qs,
            u"Ул. Мира %1"_qs.arg(n)};
}

// Gives the expected value in the form the tests compare with EntryText, so one comparison covers
// all eight values. Entry 2 reads ВАЗ-2102|Белый|А002ВС|77|2002|Иванов2|Иван|Ул. Мира 2.
QString EntryLine(int n) {
    const auto entry = Entry(n);
    return QStringList(entry.begin(), entry.end()).join(u'|');
}

// Shows notices in real modal boxes, as the program does, and records their texts.
class ModalNotices : public FakeDialogs {
public:
    void Notify(TBoxKind kind, const QString& text) override {
        // Recorded before the box opens, because exec() returns only when the box is closed.
        // Something must already be set up to press OK, or the test would hang here.
        FakeDialogs::Notify(kind, text);
        QMessageBox box(QMessageBox::NoIcon, u"orvel"_qs, text, QMessageBox::Ok);
        box.exec();
    }
};

// Presses OK in the next modal box, once it is up.
void AnswerNextBox() {
    // Has to be called before the step that opens the box: that step blocks inside exec(), and
    // only the box's own event loop still runs this timer. A tick that finds no modal widget does
    // nothing and leaves the timer trying.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            // The timer is inside its own signal here, so it may not be deleted directly. It is
            // stopped before the key press so that no later tick presses Return in a further box.
            timer->deleteLater();
            timer->stop();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    timer->start(10);
}

}  // namespace

// QTest runs the private slots as tests; a slot ending in _data supplies the rows for the test of
// the same name. init() and cleanup() run around every row, so no row sees a register or window
// another has changed.
class EditFormTest : public QObject, ToolWindowFixture<TEditWindow> {
    Q_OBJECT

private slots:
    void initTestCase() { UseProgramFont(); }
    void init();
    void cleanup() { TearDown(); }

    void lookup_data();
    void lookup();
    void lookupRunsWhenTheFocusLeavesTheNumber();
    void typingAfterALookupReplacesTheValue_data();
    void typingAfterALookupReplacesTheValue();
    void failedLookupKeepsTheFocusInTheNumber();
    void failedLookupWithARealBox();
    void emptyRegisterRefusesEveryNumberAndStillCloses();
    void changeWritesTheLookedUpEntry();
    void checkLineLeavesTheLookedUpEntryOut();
    void changeWithUnchangedValuesStillMarksTheDataChanged();
    void leavingTheNumberAgainReloadsTheEntry();
    void changeNeedsALookupOfThisOpening();
    void refusedNumberWithdrawsTheLookup_data();
    void refusedNumberWithdrawsTheLookup();
    void pressingChangeInTheNumberLooksUpInstead();
    void refusedValueStoresNothing();
    void longerStoredValueIsShownWhole();
    void closingLeavesTheEntryAndClearsTheFields();

private:
    void LookUp(const QString& typed);
};

namespace {

// Entries are added in order, so number n stands at index n - 1; the tests rely on this when they
// compare index 3 with entry 4. The caller owns the register and may alter it before handing it
// on.
std::unique_ptr<Torvel> TenEntries() {
    auto base = std::make_unique<Torvel>();
    for (int n = 1; n <= 10; ++n) {
        AddEntry(*base, Entry(n));
    }
    return base;
}

}  // namespace

void EditFormTest::init() {
    Build(TenEntries());
}

// Types the number into Edit9 and moves the focus on to Edit1, which looks it up.
void EditFormTest::LookUp(const QString& typed) {
    // Edit9 must really have the focus first, since it is losing the focus that starts the lookup.
    // After an earlier LookUp the focus is in Edit1, and setting it there again would move
    // nothing.
    Field(9)->setFocus(Qt::MouseFocusReason);
    Field(9)->setText(typed);
    Field(1)->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();  // the lookup runs once the focus has moved
}

// An accepted number n leaves EditIndex at n - 1. A refused integer stays in EditIndex as typed
// (0, -1, 11), and text that yields no integer leaves the 5 that lookup() put there.
void EditFormTest::lookup_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("entry");      // 0: the lookup fails
    QTest::addColumn<int>("editIndex");  // afterwards
    QTest::addColumn<QString>("box");

    const QString refusal = u"Введите номер записи 1-10"_qs;
    QTest::newRow("nominal: 3") << u"3"_qs << 3 << 2 << QString();
    QTest::newRow("nominal: last, 10") << u"10"_qs << 10 << 9 << QString();
    QTest::newRow("nominal: $A, hexadecimal 10") << u"$A"_qs << 10 << 9 << QString();
    QTest::newRow("nominal: leading blanks") << u"  4"_qs << 4 << 3 << QString();
    QTest::newRow("robustness: 0") << u"0"_qs << 0 << 0 << refusal;
    QTest::newRow("robustness: -1") << u"-1"_qs << 0 << -1 << refusal;
    QTest::newRow("robustness: one past the end") << u"11"_qs << 0 << 11 << refusal;
    // An empty number gets the range notice, not the conversion error, yet EditIndex is left alone
    // as it is for letters.
    QTest::newRow("robustness: empty") << QString() << 0 << 5 << refusal;
    // Blanks are accepted before the number but not after it, and the message quotes the text with
    // its blank.
    QTest::newRow("robustness: trailing blank")
        << u"7 "_qs << 0 << 5 << u"'7 ' is not a valid integer value."_qs;
    QTest::newRow("robustness: letters")
        << u"abc"_qs << 0 << 5 << u"'abc' is not a valid integer value."_qs;
    QTest::newRow("robustness: Cyrillic")
        << u"пять"_qs << 0 << 5 << u"'пять' is not a valid integer value."_qs;
    // The message has to quote these characters unchanged, not as question marks or other
    // substitutes.
    QTest::newRow("robustness: outside the code page")
        << u"٣ 中"_qs << 0 << 5 << u"'٣ 中' is not a valid integer value."_qs;
}

void EditFormTest::lookup() {
    QFETCH(QString, typed);
    QFETCH(int, entry);
    QFETCH(int, editIndex);
    QFETCH(QString, box);
    Open();
    // No row computes 5 as its result, so finding 5 afterwards shows that the lookup did not touch
    // EditIndex.
    form_->EditIndex = 5;
    // Eight different values, so a refused lookup that overwrote or swapped even one field would
    // be noticed.
    const QStringList before{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs,
                             u"e"_qs, u"f"_qs, u"g"_qs, u"h"_qs};
    Fill(before);

    LookUp(typed);

    QCOMPARE(form_->EditIndex, editIndex);
    const QStringList shown = Texts(8);
    if (entry > 0) {
        QVERIFY(dialogs_.Boxes().empty());
        QCOMPARE(shown.join(u'|'), EntryLine(entry));
        QCOMPARE(Field(9)->text(), typed);
    } else {
        QCOMPARE(dialogs_.Texts(), QStringList{box});
        QCOMPARE(shown, before);
        // Only the conversion error begins with an apostrophe. It comes as an Error box and leaves
        // the typed text in Edit9 to be corrected; the range refusal is a plain notice and empties
        // Edit9.
        const bool conversionError = box.startsWith(u'\'');
        QCOMPARE(dialogs_.Boxes().front().type,
                 conversionError ? FakeDialogs::Type::Error : FakeDialogs::Type::Notify);
        QCOMPARE(Field(9)->text(), conversionError ? typed : QString());
    }
    // Holds for both outcomes: values put in by a lookup do not count as a change by the user, and
    // the main window hears nothing of a lookup.
    QVERIFY(!Button(1)->isEnabled());
    QVERIFY(main_.Calls().isEmpty());
}

void EditFormTest::lookupRunsWhenTheFocusLeavesTheNumber() {
    Open();
    QCOMPARE(QApplication::focusWidget(), Field(9));
    Type(Field(9), u"2"_qs);
    QTest::keyClick(Field(9), Qt::Key_Return);  // Enter looks nothing up
    QCoreApplication::processEvents();
    QVERIFY(Field(1)->text().isEmpty());

    QTest::keyClick(Field(9), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Field(1));
    // The focus is in Edit1 at once, but the values arrive later from the event loop, so this
    // check waits where the one before it does not.
    QTRY_COMPARE(Field(6)->text(), u"Иванов2"_qs);
    QCOMPARE(form_->EditIndex, 1);
    QVERIFY(dialogs_.Boxes().empty());
}

void EditFormTest::typingAfterALookupReplacesTheValue_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("byTab");
    // Tab from Edit9 leads to Edit1, so a row with byTab must name field 1; a click can go to any
    // field.
    QTest::newRow("Tab into Edit1") << 1 << true;
    QTest::newRow("click into Edit7") << 7 << false;
}

// The field the focus went to was empty when it came; the value the lookup puts there
// is selected whole, so what the user types replaces it.
void EditFormTest::typingAfterALookupReplacesTheValue() {
    QFETCH(int, field);
    QFETCH(bool, byTab);
    Open();
    Type(Field(9), u"3"_qs);
    if (byTab) {
        QTest::keyClick(Field(9), Qt::Key_Tab);
    } else {
        QTest::mouseClick(Field(field), Qt::LeftButton);
    }
    QCOMPARE(QApplication::focusWidget(), Field(field));
    // Edit6 is neither of the fields under test, so its value shows that the lookup has run before
    // the selection is examined.
    QTRY_COMPARE(Field(6)->text(), u"Иванов3"_qs);
    QCOMPARE(Field(field)->selectedText(), Field(field)->text());

    Type(Field(field), u"газ-24"_qs);
    QCOMPARE(Field(field)->text(), u"газ-24"_qs);
    QVERIFY(Button(1)->isEnabled());
}

void EditFormTest::failedLookupKeepsTheFocusInTheNumber() {
    Open();
    Type(Field(9), u"12"_qs);
    QTest::mouseClick(Field(5), Qt::LeftButton);
    // The click first takes the focus to Edit5 and the refusal brings it back, so the focus is
    // checked only after the notice has come.
    QTRY_COMPARE(dialogs_.Texts(), QStringList{u"Введите номер записи 1-10"_qs});
    QCOMPARE(QApplication::focusWidget(), Field(9));
    QVERIFY(Field(9)->text().isEmpty());

    // Closing through the title bar needs no valid number.
    form_->close();
    QCoreApplication::processEvents();
    // Still the one box from number 12. Edit9 is empty by now, and a lookup started by closing
    // would have added a second refusal.
    QCOMPARE(dialogs_.Boxes().size(), std::size_t{1});
    QCOMPARE(main_.Calls(), QStringList{u"SetMainEnabled(true)"_qs});
}

void EditFormTest::failedLookupWithARealBox() {
    // Declared before the form, which uses it, so that it is destroyed after the form. A real box
    // takes the focus from Edit9 itself, which the recording fake does not do.
    ModalNotices notices;
    TEditWindow form(document_, main_, notices);
    form.OpenTool();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* number = form.findChild<QLineEdit*>(u"Edit9"_qs);
    Type(number, u"99"_qs);
    // Set up before the Tab, because the notice blocks until its box is answered.
    AnswerNextBox();
    QTest::keyClick(number, Qt::Key_Tab);
    QTRY_COMPARE(notices.Texts(), QStringList{u"Введите номер записи 1-10"_qs});
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
    QTRY_COMPARE(QApplication::focusWidget(), number);
    QVERIFY(number->text().isEmpty());
    QCOMPARE(notices.Boxes().size(),
             std::size_t{1});  // the box's own focus change looks nothing up

    // Now a valid number: the lookup runs without a box.
    Type(number, u"2"_qs);
    QTest::keyClick(number, Qt::Key_Tab);
    QTRY_COMPARE(form.findChild<QLineEdit*>(u"Edit1"_qs)->text(), u"ВАЗ-2102"_qs);
    QCOMPARE(notices.Boxes().size(), std::size_t{1});
    form.close();
}

void EditFormTest::emptyRegisterRefusesEveryNumberAndStillCloses() {
    InstallRegister(document_, std::make_unique<Torvel>());
    Open();
    // With no entries the range reads 1-0, so even 1 lies outside it. Each attempt must give its
    // own notice, and closing afterwards must add none.
    for (const QString& typed : {u"1"_qs, u"0"_qs, QString()}) {
        LookUp(typed);
    }
    QCOMPARE(dialogs_.Texts(), QStringList(3, u"Введите номер записи 1-0"_qs));
    form_->close();
    QVERIFY(!form_->isVisible());
    QCOMPARE(main_.Calls(), QStringList{u"SetMainEnabled(true)"_qs});
}

void EditFormTest::changeWritesTheLookedUpEntry() {
    Open();
    LookUp(u"4"_qs);
    QVERIFY(!Button(1)->isEnabled());  // filled, but nothing changed yet
    Field(1)->setText(u"лада"_qs);
    Field(2)->setText(u"  ярко-красный "_qs);
    Field(6)->setText(u"сидоров"_qs);
    QVERIFY(Button(1)->isEnabled());
    QTest::mouseClick(Button(1), Qt::LeftButton);

    // Storing reshapes the values: the model goes to capitals, the colour loses its outer blanks
    // and gains a capital, the surname gains a capital. Fields left alone keep the values of entry
    // 4, which is index 3.
    QCOMPARE(EntryText(Base(), 3), u"ЛАДА|Ярко-красный|А004ВС|77|2004|Сидоров|Иван|Ул. Мира 4"_qs);
    // Both neighbours and both ends of the register, where a wrong index would be likely to show.
    for (int n : {1, 2, 3, 5, 10}) {
        QCOMPARE(EntryText(Base(), n - 1), EntryLine(n));
    }
    QCOMPARE(Base().Count(), 10);
    QCOMPARE(main_.Calls(),
             (QStringList{u"ShowAllEntries"_qs, u"MarkChanged"_qs, u"SetMainEnabled(true)"_qs}));
    // The journal gets the entry's index and the eight values as the fields held them.
    QCOMPARE(main_.Changes().size(), std::size_t{1});
    const auto* edit = main_.Changes().front().As<TChange::TEdit>();
    QVERIFY(edit);
    QCOMPARE(edit->index, 3);
    // The values count from 0, so values[1] is Edit2 and values[5] is Edit6. Blanks and small
    // letters are still there, unlike in the stored entry.
    QCOMPARE(edit->values[1], W(u"  ярко-красный "_qs));
    QCOMPARE(edit->values[5], W(u"сидоров"_qs));
    QCOMPARE(dialogs_.Texts(), QStringList{u"Запись изменена"_qs});
    QCOMPARE(dialogs_.Boxes().front().kind, TBoxKind::Plain);
    QVERIFY(!form_->isVisible());
    QCOMPARE(Texts(9), QStringList(9, QString()));
}

void EditFormTest::changeWithUnchangedValuesStillMarksTheDataChanged() {
    Open();
    LookUp(u"1"_qs);
    // Setting Иван over Иван would be no change for QLineEdit and would send no signal. The detour
    // through Ива enables the button while the final values equal the stored ones.
    Field(7)->setText(u"Ива"_qs);
    Field(7)->setText(u"Иван"_qs);
    QTest::mouseClick(Button(1), Qt::LeftButton);
    QCOMPARE(EntryText(Base(), 0), EntryLine(1));
    QVERIFY(main_.Calls().contains(u"MarkChanged"_qs));
    QCOMPARE(dialogs_.Texts(), QStringList{u"Запись изменена"_qs});
}

void EditFormTest::leavingTheNumberAgainReloadsTheEntry() {
    Open();
    LookUp(u"6"_qs);
    Field(1)->setText(u"Москвич"_qs);
    Field(8)->setText(u"Ул. Новая"_qs);
    QVERIFY(Button(1)->isEnabled());

    form_->NumberExit();  // as leaving Edit9 again does; it still holds 6
    // The reload drops both unsaved edits and withdraws the button; the register, where entry 6 is
    // index 5, was never written.
    QCOMPARE(Field(1)->text(), u"ВАЗ-2106"_qs);
    QCOMPARE(Field(8)->text(), u"Ул. Мира 6"_qs);
    QVERIFY(!Button(1)->isEnabled());
    QCOMPARE(EntryText(Base(), 5), EntryLine(6));
}

void EditFormTest::changeNeedsALookupOfThisOpening() {
    Open();
    Fill(QStringList(8, u"x"_qs));
    QVERIFY(!Button(1)->isEnabled());

    LookUp(u"2"_qs);
    form_->close();
    QCOMPARE(form_->EditIndex, 1);  // kept across closings

    Open();
    Fill(QStringList(8, u"y"_qs));
    QVERIFY(!Button(1)->isEnabled());
    // A disabled button ignores clicks, so the handler is called directly to show that it refuses
    // by itself. EditIndex still names entry 2, which must therefore stay as it was.
    form_->ChangeClick();
    QCOMPARE(EntryText(Base(), 1), EntryLine(2));
    QCOMPARE(main_.Calls(), QStringList{u"SetMainEnabled(true)"_qs});
}

void EditFormTest::refusedNumberWithdrawsTheLookup_data() {
    QTest::addColumn<QString>("typed");
    // Both rows leave EditIndex at the typed number. 11 names no entry but 0 is a usable index, so
    // the index alone cannot tell whether a lookup succeeded.
    QTest::newRow("number outside the register") << u"11"_qs;
    QTest::newRow("0, which would name the first entry") << u"0"_qs;
}

void EditFormTest::refusedNumberWithdrawsTheLookup() {
    QFETCH(QString, typed);
    Open();
    LookUp(u"3"_qs);
    Field(1)->setText(u"Лада"_qs);
    QVERIFY(Button(1)->isEnabled());

    LookUp(typed);
    QVERIFY(!Button(1)->isEnabled());
    // Editing a field after a good lookup enables the button; after a refusal it must not.
    Field(2)->setText(u"Чёрный"_qs);
    QVERIFY(!Button(1)->isEnabled());
    form_->ChangeClick();
    for (int n = 1; n <= 10; ++n) {
        QCOMPARE(EntryText(Base(), n - 1), EntryLine(n));
    }
    QCOMPARE(Base().Count(), 10);
    QVERIFY(main_.Calls().isEmpty());
}

void EditFormTest::pressingChangeInTheNumberLooksUpInstead() {
    Open();
    LookUp(u"3"_qs);
    Field(1)->setText(u"Лада"_qs);
    Field(9)->setFocus(Qt::MouseFocusReason);
    Field(9)->setText(u"5"_qs);
    // The button is enabled by the edit to entry 3 when it is pressed. The press takes the focus
    // from Edit9, so 5 is looked up and the edit is discarded: EditIndex becomes 4 and entry 3
    // stays unchanged.
    QTest::mouseClick(Button(1), Qt::LeftButton);

    QCOMPARE(Field(1)->text(), u"ВАЗ-2105"_qs);
    QCOMPARE(form_->EditIndex, 4);
    QVERIFY(form_->isVisible());
    QVERIFY(!Button(1)->isEnabled());
    QCOMPARE(EntryText(Base(), 2), EntryLine(3));
    QVERIFY(main_.Calls().isEmpty());
}

void EditFormTest::refusedValueStoresNothing() {
    Open();
    LookUp(u"2"_qs);
    Field(5)->setText(u"20 1"_qs);
    QTest::mouseClick(Button(1), Qt::LeftButton);
    QCOMPARE(dialogs_.Texts(), QStringList{u"Поле «Дата т.о.» не может содержать пробелы."_qs});
    QCOMPARE(EntryText(Base(), 1), EntryLine(2));
    // After a refusal the window stays open with the text and the button as they were, so the user
    // can correct the value and press again.
    QVERIFY(form_->isVisible());
    QCOMPARE(Field(5)->text(), u"20 1"_qs);
    QVERIFY(Button(1)->isEnabled());
    QVERIFY(main_.Calls().isEmpty());
}

void EditFormTest::longerStoredValueIsShownWhole() {
    // The record file holds ten characters for number, region and year.
    auto base = TenEntries();
    // Ten characters here and nine in the year, against six and four in the other entries; neither
    // the fields nor the change that follows may cut them.
    base->SetNumber(0, W(u"АБ12345678"_qs));
    base->SetTex(0, W(u"2001-2002"_qs));
    InstallRegister(document_, std::move(base));
    Open();
    LookUp(u"1"_qs);
    QCOMPARE(Field(3)->text(), u"АБ12345678"_qs);
    QCOMPARE(Field(5)->text(), u"2001-2002"_qs);
    Field(1)->setText(u"Лада"_qs);
    QTest::mouseClick(Button(1), Qt::LeftButton);
    QCOMPARE(EntryText(Base(), 0),
             u"ЛАДА|Белый|АБ12345678|77|2001-2002|Иванов1|Иван|Ул. Мира 1"_qs);
}

void EditFormTest::closingLeavesTheEntryAndClearsTheFields() {
    Open();
    LookUp(u"8"_qs);
    Field(1)->setText(u"Лада"_qs);
    QTest::mouseClick(Button(2), Qt::LeftButton);
    QVERIFY(!form_->isVisible());
    QCOMPARE(EntryText(Base(), 7), EntryLine(8));
    QCOMPARE(main_.Calls(), QStringList{u"SetMainEnabled(true)"_qs});
    QVERIFY(dialogs_.Boxes().empty());

    Open();
    // The nine texts include Edit9, so neither the number nor the abandoned edit comes back on
    // reopening.
    QCOMPARE(Texts(9), QStringList(9, QString()));
    QVERIFY(!Button(1)->isEnabled());
    QCOMPARE(QApplication::focusWidget(), Button(2));  // it had the focus on closing
}

// The class with Q_OBJECT stands in this source file and not in a header, so its generated moc
// code has to be included here as well.
QTEST_MAIN(EditFormTest)
#include "tst_editform.moc"

// The entry shown is no repeat of itself; another entry's plate and region are named.
void EditFormTest::checkLineLeavesTheLookedUpEntryOut() {
    Open();
    LookUp(u"4"_qs);
    auto* checkLine = form_->findChild<QLabel*>(u"CheckLine"_qs);
    QVERIFY(checkLine);
    QCOMPARE(Field(3)->text(), u"А004ВС"_qs);
    // The line is expected to be empty, which it may also be before the check has run. Waiting for
    // that value would pass at once, so pending events are processed first.
    QCoreApplication::processEvents();
    QCOMPARE(checkLine->text(), QString());
    // Small letters still match А005ВС, and region 77 is common to all entries. The entry is named
    // by its number, 5, not by its index.
    Field(3)->setText(u"а005вс"_qs);
    QTRY_COMPARE(checkLine->text(), u"Такой номер уже есть: запись 5"_qs);
    QCOMPARE(checkLine->accessibleName(), checkLine->text());
    const QStringList missed = UnheardControls(form_.get());
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join(u"; "_qs)));
    // The plate still equals that of entry 5 but the region does not; a repeat needs both, so the
    // line empties and hides.
    Field(4)->setText(u"50"_qs);
    QTRY_COMPARE(checkLine->text(), QString());
    QVERIFY(!checkLine->isVisible());
}
