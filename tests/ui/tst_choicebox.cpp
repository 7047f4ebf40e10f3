// The choice boxes of the program as a screen reader meets them: named by their name, with
// the current choice as their value; a change by keys tells the new choice (the item takes
// the screen reader's focus, as an open list's item does). The offscreen platform sends no
// accessibility events; .ci/steps/atspi.sh hears them through AT-SPI.
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "support/AccessibleControls.h"
#include "support/FileBytes.h"
#include "support/Find.h"
#include "support/ProgramFixture.h"
#include "ui/dialogs/ChoiceDialog.h"
#include "ui/speech/ChoiceBox.h"

namespace {

QStringList Told(const QSignalSpy& told) {
    QStringList choices;
    for (const QList<QVariant>& signal : told) {
        choices << signal.at(0).toString();
    }
    return choices;
}

// The list's item for the box's current choice, where the box sends the screen reader's focus.
QAccessibleInterface* CurrentItem(TChoiceBox* box) {
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(box)->child(0);
    return list->tableInterface()->cellAt(box->currentIndex(), 0);
}

}  // namespace

class TestChoiceBox : public QObject, public ProgramFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void boxesTellTheirNameAndChoice_data();
    void boxesTellTheirNameAndChoice();
    void aChangeByKeysTellsTheNewChoice_data();
    void aChangeByKeysTellsTheNewChoice();
    void aChangeByTheProgramIsNotTold();
    void labelNamesTheBox();
    void choiceDialogAnswersByKeys();

private:
    TChoiceBox* Box(const QString& which);

    std::unique_ptr<TChoiceDialog> restoreBox_;
};

void TestChoiceBox::initTestCase() {
    QAccessible::setActive(true);
}

void TestChoiceBox::init() {
    QVERIFY(EnterFolder(Fixture("flow_baza.txt")));
    windows_->dialogs.QueueAnswer(TAnswer::Yes);
    Action(windows_->Form1, u"ActionOpen"_qs)->trigger();
    Action(windows_->Form1, u"ActionFind"_qs)->trigger();
    restoreBox_ = std::make_unique<TChoiceDialog>(
        u"Восстановить из копии"_qs, u"Копия файла данных baza.txt:"_qs,
        QStringList{u"03.01.2027 10:00:00 — записей: 30"_qs,
                    u"02.01.2027 09:00:00 — записей: 29"_qs});
}

void TestChoiceBox::cleanup() {
    restoreBox_.reset();
    QVERIFY(LeaveFolder());
}

// The find bar's boxes, or the restore box's list of copies, shown and active.
TChoiceBox* TestChoiceBox::Box(const QString& which) {
    if (which == u"ChoiceItems"_qs) {
        restoreBox_->show();
        restoreBox_->activateWindow();
        if (!QTest::qWaitForWindowActive(restoreBox_.get())) {
            return nullptr;
        }
        return restoreBox_->findChild<TChoiceBox*>(which);
    }
    return windows_->Form1.findChild<TChoiceBox*>(which);
}

void TestChoiceBox::boxesTellTheirNameAndChoice_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("choice");
    QTest::newRow("find bar: where") << u"FindField"_qs << u"Где искать"_qs << u"Во всех полях"_qs;
    QTest::newRow("find bar: how") << u"FindHow"_qs << u"Как искать"_qs << u"Содержит"_qs;
    QTest::newRow("restore box: the copies")
        << u"ChoiceItems"_qs << u"Копия файла данных baza.txt:"_qs
        << u"03.01.2027 10:00:00 — записей: 30"_qs;
}

// A screen reader names a combo box by its name and reads a closed one's choice as its text.
void TestChoiceBox::boxesTellTheirNameAndChoice() {
    QFETCH(QString, box);
    QFETCH(QString, name);
    QFETCH(QString, choice);
    TChoiceBox* shown = Box(box);
    QVERIFY(shown);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(shown);
    QCOMPARE(face->role(), QAccessible::ComboBox);
    QCOMPARE(face->text(QAccessible::Name), name);
    QCOMPARE(face->text(QAccessible::Value), choice);
    QVERIFY(face->textInterface());
    QCOMPARE(face->textInterface()->text(0, face->textInterface()->characterCount()), choice);
    QVERIFY(face->state().expandable && !face->state().expanded);
    QCOMPARE(face->childCount(), 1);  // the list, as with every combo box
    QCOMPARE(face->child(0)->role(), QAccessible::List);
}

void TestChoiceBox::aChangeByKeysTellsTheNewChoice_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("heard");  // after Down, Down, Up
    QTest::newRow("find bar: where")
        << u"FindField"_qs << QStringList{u"Модель"_qs, u"Цвет"_qs, u"Модель"_qs};
    QTest::newRow("find bar: how")
        << u"FindHow"_qs << QStringList{u"Начинается с"_qs, u"Совпадает"_qs, u"Начинается с"_qs};
    QTest::newRow("restore box: the copies")
        << u"ChoiceItems"_qs
        << QStringList{u"02.01.2027 09:00:00 — записей: 29"_qs,
                       u"03.01.2027 10:00:00 — записей: 30"_qs};
}

// Each change is told once, by the item that takes the screen reader's focus; the value
// follows.
void TestChoiceBox::aChangeByKeysTellsTheNewChoice() {
    QFETCH(QString, box);
    QFETCH(QStringList, heard);
    TChoiceBox* shown = Box(box);
    QVERIFY(shown);
    shown->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(shown->hasFocus());
    QSignalSpy told(shown, &TChoiceBox::ChoiceTold);
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) {
        QTest::keyClick(shown, key);
    }
    QCOMPARE(Told(told), heard);
    QCOMPARE(QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Value), heard.last());
    QCOMPARE(CurrentItem(shown)->text(QAccessible::Name), heard.last());
    QCOMPARE(CurrentItem(shown)->role(), QAccessible::ListItem);
    QVERIFY(shown->hasFocus());  // the keyboard stays with the box
}

void TestChoiceBox::aChangeByTheProgramIsNotTold() {
    TChoiceBox* where = Box(u"FindField"_qs);
    QVERIFY(!where->hasFocus());
    QSignalSpy told(where, &TChoiceBox::ChoiceTold);
    where->setCurrentIndex(6);
    QCOMPARE(QAccessible::queryAccessibleInterface(where)->text(QAccessible::Value), u"Фамилия"_qs);
    QCOMPARE(told.size(), 0);
}

void TestChoiceBox::labelNamesTheBox() {
    QWidget window;
    auto* label = new QLabel(u"&Шифрование:"_qs, &window);
    auto* box = new TChoiceBox(&window);
    box->addItems({u"Нет"_qs, u"Обязательно"_qs});
    label->setBuddy(box);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
    QCOMPARE(face->text(QAccessible::Name), u"Шифрование:"_qs);
    QCOMPARE(face->text(QAccessible::Value), u"Нет"_qs);
    QCOMPARE(UnheardControls(&window), QStringList());
}

void TestChoiceBox::choiceDialogAnswersByKeys() {
    TChoiceBox* copies = Box(u"ChoiceItems"_qs);
    QVERIFY(copies);
    QCOMPARE(restoreBox_->windowTitle(), u"Восстановить из копии"_qs);
    QVERIFY(copies->hasFocus());
    QCOMPARE(UnheardControls(restoreBox_.get()), QStringList());
    QTest::keyClick(copies, Qt::Key_Down);
    QTest::keyClick(copies, Qt::Key_Return);
    QCOMPARE(restoreBox_->result(), QDialog::Accepted);
    QCOMPARE(restoreBox_->Chosen(), 1);
}

QTEST_MAIN(TestChoiceBox)
#include "tst_choicebox.moc"
