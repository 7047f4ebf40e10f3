// The Add window: when it lets the user add, what adding does, and what it refuses.
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "support/AccessibleControls.h"
#include "support/RegisterText.h"
#include "support/ToolFixture.h"
#include "ui/common/ProgramFont.h"
#include "ui/speech/Announcer.h"
#include "ui/tools/AddWindow.h"

// Drives the Add window through its own fields and button, then reads the outcome from the
// register, the calls and journal changes that main_ recorded, and the boxes that dialogs_
// recorded. The register starts with one entry before each test, so a count of 2 afterwards means
// an entry was added and 1 means nothing was stored. Fields are numbered from 1, while entries in
// the register are numbered from 0. Tests that need a visible window call Open first, and closing
// it must clear the fields for the next Open.
class AddFormTest : public QObject, ToolWindowFixture<TAddWindow> {
    Q_OBJECT

private slots:
    void initTestCase() { UseProgramFont(); }
    void init();
    void cleanup() { TearDown(); }

    void buttonNeedsAllEightFields();
    void addAppendsNormalisedEntryAndClosesQuietly();
    void refusedValueStoresNothingAndKeepsTheWindow_data();
    void refusedValueStoresNothingAndKeepsTheWindow();
    void closingLeavesEverythingAsItWas_data();
    void closingLeavesEverythingAsItWas();
    void fieldsStopAtTheirMaximumLength_data();
    void fieldsStopAtTheirMaximumLength();
    void focusStartsInFirstFieldAndReturnsOnReopening();
    void checkLineNamesWhatLooksWrongAndAddsAnyway_data();
    void checkLineNamesWhatLooksWrongAndAddsAnyway();
};

// QtTest runs this before every data row too, so an entry added by one row cannot turn up in the
// next. The plate А001АА with region 77 is also the one that the "plate and region taken" row
// collides with.
void AddFormTest::init() {
    Build(MakeRegister({
        {u"ГАЗ-24"_qs, u"Белый"_qs, u"А001АА"_qs, u"77"_qs, u"2005"_qs, u"Петров"_qs, u"Пётр"_qs,
         u"Ул. Мира 1"_qs},
    }));
}

// The loop leaves the last field empty, so the button must stay disabled after each of the seven
// steps and only the eighth text may enable it.
void AddFormTest::buttonNeedsAllEightFields() {
    Open();
    QVERIFY(!Button(1)->isEnabled());
    for (int i = 1; i <= 7; ++i) {
        Field(i)->setText(u"x"_qs);
        QVERIFY2(!Button(1)->isEnabled(), qPrintable(QString::number(i)));
    }
    Field(8)->setText(u" "_qs);  // a blank counts as text
    QVERIFY(Button(1)->isEnabled());
    // Emptying a field in the middle must disable the button again, so its state has to follow
    // each change and not just the first complete filling.
    Field(3)->clear();
    QVERIFY(!Button(1)->isEnabled());
    Type(Field(3), u"1"_qs);
    QVERIFY(Button(1)->isEnabled());
}

void AddFormTest::addAppendsNormalisedEntryAndClosesQuietly() {
    Open();
    Fill({u"ваз-2107"_qs, u"  тёмно-синий "_qs, u"а123вс"_qs, u"50"_qs, u"2011"_qs, u"иВАНОВ"_qs,
          u"иван"_qs, u"ул. ленина, д. 5"_qs});
    QTest::mouseClick(Button(1), Qt::LeftButton);

    QCOMPARE(Base().Count(), 2);
    QCOMPARE(EntryText(Base(), 0), u"ГАЗ-24|Белый|А001АА|77|2005|Петров|Пётр|Ул. Мира 1"_qs);
    // Model and plate become all capitals. The other words get a capital first letter and small
    // ones after it, so "иВАНОВ" gives "Иванов". The blanks around the colour go, and the part
    // after its hyphen stays small.
    QCOMPARE(EntryText(Base(), 1),
             u"ВАЗ-2107|Тёмно-синий|А123ВС|50|2011|Иванов|Иван|Ул. Ленина, Д. 5"_qs);
    // The whole list is compared, so order and number of calls both matter. The last call comes
    // from closing, as a plain close makes it too; the three before it belong to the add.
    QCOMPARE(main_.Calls(), (QStringList{u"ShowCount"_qs, u"ShowAllEntries"_qs, u"MarkChanged"_qs,
                                         u"SetMainEnabled(true)"_qs}));
    // The journal gets the values as typed, which the replay normalises as Add did.
    QCOMPARE(main_.Changes(),
             std::vector{TChange::Add({W(u"ваз-2107"_qs), W(u"  тёмно-синий "_qs), W(u"а123вс"_qs),
                                       "50", "2011", W(u"иВАНОВ"_qs), W(u"иван"_qs),
                                       W(u"ул. ленина, д. 5"_qs)})});
    QVERIFY(dialogs_.Boxes().empty());
    QVERIFY(!form_->isVisible());
    QCOMPARE(Texts(8), QStringList(8, QString()));
    QVERIFY(!Button(1)->isEnabled());
}

void AddFormTest::refusedValueStoresNothingAndKeepsTheWindow_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("blank inside the model")
        << 1 << u"ВАЗ 2107"_qs << u"Поле «Модель» не может содержать пробелы."_qs;
    // The region field holds three characters, so "50 " reaches the check whole. A blank at the
    // end is refused here, whereas blanks around a colour are trimmed.
    QTest::newRow("blank after the region")
        << 4 << u"50 "_qs << u"Поле «Регион» не может содержать пробелы."_qs;
    // The Latin ë is missing from Windows-1251, although the Cyrillic ё that looks the same is in
    // it.
    QTest::newRow("character outside the code page")
        << 7 << u"Zoë"_qs
        << u"Поле «Имя» содержит символ «ë», которого нет в кодировке Windows-1251."_qs;
    QTest::newRow("control character")
        << 8 << u"ул.\tМира"_qs
        << u"Поле «Адрес» содержит управляющий символ (табуляцию, перевод строки и т. п.)."_qs;
}

void AddFormTest::refusedValueStoresNothingAndKeepsTheWindow() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Open();
    // All eight values are acceptable at first, so the one replaced below is the only possible
    // cause of the refusal.
    Fill({u"ВАЗ"_qs, u"Синий"_qs, u"А1"_qs, u"50"_qs, u"2011"_qs, u"Иванов"_qs, u"Иван"_qs,
          u"Ул. Ленина"_qs});
    Field(field)->setText(typed);
    QTest::mouseClick(Button(1), Qt::LeftButton);

    QCOMPARE(dialogs_.Texts(), QStringList{message});
    QCOMPARE(dialogs_.Boxes().front().kind, TBoxKind::Plain);
    QCOMPARE(Base().Count(), 1);
    // No call at all also means that the main window was not enabled again, which fits a form that
    // is still open.
    QVERIFY(main_.Calls().isEmpty());
    QVERIFY(form_->isVisible());
    QCOMPARE(Field(field)->text(), typed);
    // The first field stands for the untouched input: it keeps "ВАЗ" unless the row put its own
    // refused value there.
    QCOMPARE(Field(1)->text(), field == 1 ? typed : u"ВАЗ"_qs);
    QVERIFY(Button(1)->isEnabled());
}

void AddFormTest::closingLeavesEverythingAsItWas_data() {
    // These rows must supply the bool column byButton, which the test fetches.
    CloseRows("Закрыть");
}

void AddFormTest::closingLeavesEverythingAsItWas() {
    QFETCH(bool, byButton);
    const QString before = EntryText(Base(), 0);
    Open();
    // Fields 5 and 7 stay empty, so this closes a half-filled form.
    Fill({u"ВАЗ"_qs, u"Синий"_qs, u"А1"_qs, u"50"_qs, {}, u"Иванов"_qs, {}, u"Ул"_qs});
    CloseBy(byButton);
    QVERIFY(!form_->isVisible());
    QCOMPARE(Base().Count(), 1);
    QCOMPARE(EntryText(Base(), 0), before);
    QCOMPARE(main_.Calls(), QStringList{u"SetMainEnabled(true)"_qs});

    Open();
    QCOMPARE(Texts(8), QStringList(8, QString()));
    QVERIFY(!Button(1)->isEnabled());
}

void AddFormTest::fieldsStopAtTheirMaximumLength_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("maximum");
    // Indexed from 0 while the fields count from 1: maxima[2] is 6 and belongs to the row Edit3.
    const int maxima[] = {20, 20, 6, 3, 4, 40, 40, 100};
    for (int i = 0; i < 8; ++i) {
        QTest::addRow("Edit%d", i + 1) << i + 1 << maxima[i];
    }
}

void AddFormTest::fieldsStopAtTheirMaximumLength() {
    QFETCH(int, field);
    QFETCH(int, maximum);
    // 150 letters exceed even the largest maximum, 100, so every row really is cut short.
    Type(Field(field), QString(150, u'я'));
    QCOMPARE(Field(field)->text(), QString(maximum, u'я'));
}

void AddFormTest::focusStartsInFirstFieldAndReturnsOnReopening() {
    Open();
    // The focus widget is only meaningful once the window is active, hence the wait after each
    // Open.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(QApplication::focusWidget(), Field(1));

    Field(4)->setFocus(Qt::TabFocusReason);
    form_->close();
    Open();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(QApplication::focusWidget(), Field(4));

    // Button1 had the focus when it added and was disabled on the way out.
    Fill({u"ВАЗ"_qs, u"Синий"_qs, u"А1"_qs, u"50"_qs, u"2011"_qs, u"Иванов"_qs, u"Иван"_qs,
          u"Ул"_qs});
    Button(1)->setFocus(Qt::TabFocusReason);
    // The key goes to the focused button, so the focus is on Button(1) at the moment of adding. A
    // disabled button cannot take it back, and the next Open falls back to the first field.
    QTest::keyClick(Button(1), Qt::Key_Space);
    QVERIFY(!form_->isVisible());
    Open();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(QApplication::focusWidget(), Field(1));
}

QTEST_MAIN(AddFormTest)
#include "tst_addform.moc"

void AddFormTest::checkLineNamesWhatLooksWrongAndAddsAnyway_data() {
    QTest::addColumn<QStringList>("typed");  // number, region, year
    QTest::addColumn<QString>("line");
    QTest::newRow("nominal: nothing to say")
        << QStringList{u"а123вс"_qs, u"77"_qs, u"2008"_qs} << QString();
    // Six Cyrillic letters fit the field's maximum, so only the shape of the plate is at fault.
    QTest::newRow("a colour in the plate")
        << QStringList{u"красны"_qs, u"77"_qs, u"2008"_qs}
        << u"Номер не похож на знак: буква, три цифры, две буквы (А В Е К М Н О Р С Т У Х)"_qs;
    // Only the alphabet is reported, not the shape: a Latin letter that looks like an allowed one
    // still counts as matching the pattern.
    QTest::newRow("latin look-alikes") << QStringList{u"A123BC"_qs, u"77"_qs, u"2008"_qs}
                                       << u"В номере латинские буквы: A, B, C"_qs;
    // The stored plate is Cyrillic, so the search for a duplicate has to see through the Latin
    // letters. A repeated letter is listed each time it occurs, and two findings are joined by a
    // line break.
    QTest::newRow("plate and region taken, Latin typed")
        << QStringList{u"A001AA"_qs, u"77"_qs, u"2008"_qs}
        << u"В номере латинские буквы: A, A, A\nТакой номер уже есть: запись 1"_qs;
    // The upper limit is the current year, so the expected text is put together at run time.
    QTest::newRow("region and year") << QStringList{u"а123вс"_qs, u"00"_qs, u"1900"_qs}
                                     << u"Такого кода региона нет в списке\nГод т.о. не между "
                                        u"1950 и "_qs +
                                            QString::number(QDate::currentDate().year());
    QTest::newRow("year not a number")
        << QStringList{u"а123вс"_qs, u"77"_qs, u"20г"_qs} << u"Дата т.о. — не число"_qs;
}

// The line names what looks wrong as the values are typed and never stops the Add.
void AddFormTest::checkLineNamesWhatLooksWrongAndAddsAnyway() {
    QFETCH(QStringList, typed);
    QFETCH(QString, line);
    Open();
    // Taken before any value is entered, as the height to compare with once the line appears and
    // again after closing.
    const int plainHeight = form_->height();
    auto* checkLine = form_->findChild<QLabel*>(u"CheckLine"_qs);
    QVERIFY(checkLine);
    Fill({u"ваз"_qs, u"белый"_qs, typed[0], typed[1], typed[2], u"иванов"_qs, u"иван"_qs,
          u"ул. мира"_qs});
    // Retries for a while, so the line may also be updated a little after the last field changes.
    QTRY_COMPARE(checkLine->text(), line);
    QCOMPARE(checkLine->isVisible(), !line.isEmpty());
    QCOMPARE(checkLine->accessibleName(), line);
    const QStringList missed = UnheardControls(form_.get());
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join(u"; "_qs)));
    // A screen reader hears a new finding wherever the focus is.
    QCOMPARE(form_->findChild<TAnnouncer*>()->Text(), line);
    // The window grows exactly when there is something to say, and the next check makes sure the
    // line lies within it.
    QCOMPARE(form_->height() > plainHeight, !line.isEmpty());
    if (!line.isEmpty()) {
        QVERIFY(form_->rect().contains(checkLine->geometry()));
    }
    QVERIFY(Button(1)->isEnabled());
    QTest::mouseClick(Button(1), Qt::LeftButton);
    // The entry is stored in every row, whatever the line said.
    QCOMPARE(Base().Count(), 2);
    QCOMPARE(form_->height(), plainHeight);  // closing cleared the fields and the line
    QVERIFY(checkLine->text().isEmpty());
}
