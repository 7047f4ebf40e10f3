// The checks the Add and Edit windows make before a value reaches the register, and the
// field that limits what the user types.
#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include "support/RegisterText.h"
#include "support/ToolTesting.h"
#include "ui/tools/FieldEdit.h"
#include "ui/tools/ValueCheck.h"

namespace {

using Values = std::array<QString, kFieldCount>;

// Every field is acceptable here, so a test that replaces one value knows which field a refusal
// comes from. The index in the array is the field number used in the data tables.
Values Good() {
    return {QStringLiteral("ваз-2107"), QStringLiteral("красный"),
            QStringLiteral("а123вс"),   QStringLiteral("77"),
            QStringLiteral("2008"),     QStringLiteral("иванов"),
            QStringLiteral("иван"),     QStringLiteral("ул. Ленина, д. 5")};
}

}  // namespace

class ValueCheckTest : public QObject {
    Q_OBJECT

private slots:
    void acceptsStorableValues_data();
    void acceptsStorableValues();
    void refusesWhatTheFilesCannotHold_data();
    void refusesWhatTheFilesCannotHold();
    void namesTheFirstRefusedField();

    void typingStopsAtTheMaximumLength();
    void pasteIsCutToTheMaximumLength();
    void longerValueFromTheProgramIsShownWhole();
    void longerValueCanBeShortenedButNotLengthened();
    void fieldWithoutCapacityTakesAnyLength();
};

// The last column holds the value in Windows-1251, one byte for each character, exactly as the
// check hands it on: case and outer blanks are not touched.
void ValueCheckTest::acceptsStorableValues_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("nominal: Cyrillic model kept as typed")
        << 0 << QStringLiteral("ваз") << QByteArray("\xE2\xE0\xE7");
    QTest::newRow("nominal: colour with blanks at both ends, stripped by the entry")
        << 1 << QStringLiteral("  красный ") << QByteArray("  \xEA\xF0\xE0\xF1\xED\xFB\xE9 ");
    QTest::newRow("nominal: surname ending in a tab, stripped by the entry")
        << 5 << QStringLiteral("Петров\t") << QByteArray("\xCF\xE5\xF2\xF0\xEE\xE2\t");
    QTest::newRow("nominal: address with blanks inside")
        << 7 << QStringLiteral("ул. Мира 5") << QByteArray("\xF3\xEB. \xCC\xE8\xF0\xE0 5");
    // Neither sign is a letter or ASCII, yet both have a byte of their own, so a check that let
    // through just Cyrillic and ASCII would be too strict.
    QTest::newRow("nominal: euro sign and number sign exist in the code page")
        << 7 << QStringLiteral("€№") << QByteArray("\x88\xB9");
    // Blanks alone are accepted in the first name, while the region in the table of refusals is
    // turned down for a single one.
    QTest::newRow("edge: a name of blanks only, which the entry stores empty")
        << 6 << QStringLiteral("   ") << QByteArray("   ");
}

void ValueCheckTest::acceptsStorableValues() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QByteArray, bytes);
    Values values = Good();
    values[field] = typed;
    const TCheckedValues checked = CheckValues(values);
    // An empty refusal means that all eight values were accepted.
    QCOMPARE(checked.refusal, QString());
    QCOMPARE(QByteArray::fromStdString(checked.bytes[field]), bytes);
    // The model is compared in every row, so a value put into another field must not disturb its
    // neighbour.
    QCOMPARE(checked.bytes[0], W(values[0]));
}

void ValueCheckTest::refusesWhatTheFilesCannotHold_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");

    // Which blanks are refused depends on the field. In the rows of the two tables the model,
    // region and year refuse them at the ends too, the colour, surname and first name refuse them
    // just between words, and the address takes them inside.
    const QString blanks = QStringLiteral("Поле «%1» не может содержать пробелы.");
    const QString control = QStringLiteral(
        "Поле «%1» содержит управляющий символ (табуляцию, перевод строки и т. п.).");
    const QString foreign =
        QStringLiteral("Поле «%1» содержит символ «%2», которого нет в кодировке Windows-1251.");

    QTest::newRow("blank: model of two words")
        << 0 << QStringLiteral("ВАЗ 2107") << blanks.arg(QStringLiteral("Модель"));
    QTest::newRow("blank: model with a trailing blank, kept by upper-casing")
        << 0 << QStringLiteral("ваз ") << blanks.arg(QStringLiteral("Модель"));
    QTest::newRow("blank: colour of two words")
        << 1 << QStringLiteral(" красный металлик ") << blanks.arg(QStringLiteral("Цвет"));
    QTest::newRow("blank: number")
        << 2 << QStringLiteral("а1 23") << blanks.arg(QStringLiteral("Номер"));
    QTest::newRow("blank: region of a single blank")
        << 3 << QStringLiteral(" ") << blanks.arg(QStringLiteral("Регион"));
    QTest::newRow("blank: year with a leading blank")
        << 4 << QStringLiteral(" 208") << blanks.arg(QStringLiteral("Дата т.о."));
    QTest::newRow("blank: double surname")
        << 5 << QStringLiteral("Петров Водкин") << blanks.arg(QStringLiteral("Фамилия"));
    QTest::newRow("blank: first name of two words")
        << 6 << QStringLiteral("Анна Мария") << blanks.arg(QStringLiteral("Имя"));
    QTest::newRow("control: tab inside the colour")
        << 1 << QStringLiteral("красный\tсиний") << control.arg(QStringLiteral("Цвет"));
    // The address may contain blanks, but a line feed would split its entry, since the register
    // keeps one entry to a line.
    QTest::newRow("control: line feed inside the address")
        << 7 << QStringLiteral("ул.\nМира") << control.arg(QStringLiteral("Адрес"));
    QTest::newRow("control: Ctrl+Z at the end of the year")
        << 4 << QStringLiteral("2008\x1A") << control.arg(QStringLiteral("Дата т.о."));
    // U+0098 has no character in Windows-1251 either, so two refusals would fit. The one for
    // control characters is expected.
    QTest::newRow("control: C1 control U+0098")
        << 0 << QStringLiteral("ВАЗ\u0098") << control.arg(QStringLiteral("Модель"));
    QTest::newRow("foreign: Latin letter with accent")
        << 5 << QStringLiteral("Müller")
        << foreign.arg(QStringLiteral("Фамилия"), QStringLiteral("ü"));
    // The character takes two UTF-16 units in a QString. The message has to quote both, as one
    // half alone is not a character.
    QTest::newRow("foreign: character outside the basic plane, named whole")
        << 7 << QStringLiteral("дом \U0001F600")
        << foreign.arg(QStringLiteral("Адрес"), QStringLiteral("\U0001F600"));
}

void ValueCheckTest::refusesWhatTheFilesCannotHold() {
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    Values values = Good();
    values[field] = typed;
    QCOMPARE(CheckValues(values).refusal, refusal);
}

// Field 6 is spoiled first and field 2 second, yet the message names field 2: the check goes by
// field order and stops at the first refusal.
void ValueCheckTest::namesTheFirstRefusedField() {
    Values values = Good();
    values[6] = QStringLiteral("Анна Мария");
    values[2] = QStringLiteral("А 1");
    QCOMPARE(CheckValues(values).refusal,
             QStringLiteral("Поле «Номер» не может содержать пробелы."));
}

void ValueCheckTest::typingStopsAtTheMaximumLength() {
    TFieldEdit edit(nullptr, 6);
    // Eight characters are typed; the two that exceed the six are dropped and the text before them
    // stays.
    Type(&edit, QStringLiteral("А123ВС77"));
    QCOMPARE(edit.text(), QStringLiteral("А123ВС"));
}

void ValueCheckTest::pasteIsCutToTheMaximumLength() {
    TFieldEdit edit(nullptr, 3);
    QGuiApplication::clipboard()->setText(QStringLiteral("12345"));
    // A text that is too long is cut and not refused as a whole.
    edit.paste();
    QCOMPARE(edit.text(), QStringLiteral("123"));
}

void ValueCheckTest::longerValueFromTheProgramIsShownWhole() {
    TFieldEdit edit(nullptr, 4);
    // The limit of 4 applies to what the user enters, not to what the program shows, so an old
    // value is not shortened just by being looked at.
    edit.ShowValue(QStringLiteral("2008 год"));
    QCOMPARE(edit.text(), QStringLiteral("2008 год"));
    // With the cursor at the start, the beginning of a long value is in view.
    QCOMPARE(edit.cursorPosition(), 0);
}

// While the text is over the limit, a key may shorten it but not lengthen it. The steps go down
// from seven characters until the ordinary limit of 4 applies again.
void ValueCheckTest::longerValueCanBeShortenedButNotLengthened() {
    TFieldEdit edit(nullptr, 4);
    edit.ShowValue(QStringLiteral("1234567"));
    // Moves the cursor to the end without selecting, so the key below would append and not
    // replace.
    edit.end(false);
    QTest::keyClick(&edit, Qt::Key_X);
    QCOMPARE(edit.text(), QStringLiteral("1234567"));

    edit.setCursorPosition(3);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QCOMPARE(edit.text(), QStringLiteral("124567"));
    QCOMPARE(edit.cursorPosition(), 2);
    // Six characters are still over the limit, so the place freed by Backspace cannot be filled
    // again.
    QTest::keyClick(&edit, Qt::Key_X);
    QCOMPARE(edit.text(), QStringLiteral("124567"));

    // Replaces "1245" by one letter. The result is shorter than before and now below the limit, so
    // the key is accepted.
    edit.setSelection(0, 4);
    QTest::keyClick(&edit, Qt::Key_Z);
    QCOMPARE(edit.text(), QStringLiteral("z67"));
    // The cursor stands after the z. The first 9 makes four characters and the second finds no
    // room.
    Type(&edit, QStringLiteral("99"));
    QCOMPARE(edit.text(), QStringLiteral("z967"));  // back to the field's own limit

    edit.clear();
    Type(&edit, QStringLiteral("123456"));
    QCOMPARE(edit.text(), QStringLiteral("1234"));
}

// A capacity of 0 means no limit, not a field that takes nothing.
void ValueCheckTest::fieldWithoutCapacityTakesAnyLength() {
    TFieldEdit edit(nullptr, 0);
    const QString text(300, u'ж');
    Type(&edit, text);
    QCOMPARE(edit.text(), text);
}

QTEST_MAIN(ValueCheckTest)
#include "tst_valuecheck.moc"
