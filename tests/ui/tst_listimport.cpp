// Another office's list brought in through "Файл → Добавить из файла…": the preview through
// the dialogs seam, the one change it makes, and the preview box itself as a user meets it.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "export/ListEntries.h"
#include "export/ListReader.h"
#include "registry/AutoArray.h"
#include "support/AccessibleControls.h"
#include "support/Find.h"
#include "support/ProgramFixture.h"
#include "support/RegisterText.h"
#include "ui/import/ListPreview.h"
#include "ui/import/ListPreviewBox.h"
#include "ui/speech/ChoiceBox.h"
#include "ui/table/CurtableModel.h"

namespace {

// The register each import test except the preview-box one starts from. Entry 1's plate is in
// Cyrillic letters, and kList repeats it in Latin ones, so a change to either changes the counts
// expected below.
const QStringList kLines{
    QStringLiteral("ваз-2107 белый а123вс 77 2008 иванов иван ул. ленина 5"),
    QStringLiteral("газ-3110 черный е789км 77 2007 сидоров алексей ул. тверская 8"),
    QStringLiteral("уаз-469 хаки н678ха 40 2008 ёлкин пётр ул. мира 1"),
};

// As Calc saves a sheet as CSV in UTF-8 with ";": the second line repeats entry 1's plate in
// Latin letters, the third cannot be taken.
const QString kList = QStringLiteral(
    "Модель;Цвет;Номер;Регион;Дата т.о.;Фамилия;Имя;Адрес\n"
    "Kia;красный;М555ОР;116;2022;Ким;Анна;\"Самара, пр. Мира 1\"\n"
    "ока;желтый;A123BC;77;2007;новикова;татьяна;ул. щербаковская 1\n"
    "зил;голубой;н 678;71;2006;фёдоров;виктор;пр. ленина 70\n"
    "маз;синий;Т001ТТ;50;2008;борисов;аркадий;ш. дмитровское 100\n");

// The four data lines of kList split up: "Kia" and "маз" are new (2), "ока" repeats entry 1 (1),
// and "зил" is refused for the blank in "н 678" (1).
const QString kCounts =
    QStringLiteral("Новых записей: 2. Повторяют записи регистра: 1. Строк, которые не взять: 1.");

}  // namespace

// The open program (windows_) and its working folder (dir_) come from ProgramFixture. QtTest runs
// init before and cleanup after every test slot, so no test sees the register or the files of
// another.
class TestListImport : public QObject, public ProgramFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void offeredOnlyOnceARegisterIsLoaded();
    void theNewEntriesComeInAsOneStepOfUndo();
    void theRepeatsComeInWhenChosenAndTheMappingMayChange();
    void cancellingThePreviewChangesNothing();
    void aFileThatCannotBeReadChangesNothingAndSaysWhy();
    void thePreviewBoxIsHeardAndRecountsAsTheMappingChanges();

private:
    QString WriteList(const QString& name, const QByteArray& bytes) const;
    void OpenRegister();
    TMainWindow& main() const { return windows_->Form1; }
};

void TestListImport::init() {
    QVERIFY(EnterFolder());
}

void TestListImport::cleanup() {
    QVERIFY(LeaveFolder());
}

// Returns an empty path when the file cannot be written. That is also what the cancelling test
// queues for "nothing chosen", so a failed write shows up as a missing preview. The file is closed
// on return, so its bytes are on disk before the program opens it.
QString TestListImport::WriteList(const QString& name, const QByteArray& bytes) const {
    const QString path = dir_->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return {};
    }
    return path;
}

void TestListImport::OpenRegister() {
    QVERIFY(OpenRegisterLines(*windows_, kLines));
    // Drops the boxes that opening the register has shown, so that Texts() in a test begins with
    // those of the import.
    windows_->dialogs.Clear();
}

void TestListImport::offeredOnlyOnceARegisterIsLoaded() {
    QAction* command = Action(main(), u"ActionAddFromFile"_qs);
    QVERIFY(!command->isEnabled());
    QCOMPARE(command->text(), u"Добавить из &файла…"_qs);
    QVERIFY(!command->toolTip().isEmpty());
    QCOMPARE(command->statusTip(), command->toolTip());
    QVERIFY(command->shortcut().isEmpty());
    OpenRegister();
    QVERIFY(command->isEnabled());
}

void TestListImport::theNewEntriesComeInAsOneStepOfUndo() {
    OpenRegister();
    // Both answers have to be queued before the trigger, in the order the command asks: first the
    // file, then the preview. The command runs to its end inside trigger().
    windows_->dialogs.QueueOpenFile(WriteList(u"list.csv"_qs, kList.toUtf8()));
    windows_->dialogs.QueueListAnswer([](TListPreview&) { return true; });
    Action(main(), u"ActionAddFromFile"_qs)->trigger();
    QVERIFY(windows_->dialogs.AllAnswersUsed());
    QCOMPARE(
        windows_->dialogs.Texts(),
        (QStringList{u"Добавить из файла"_qs, kCounts + u"\nСтрока 4: в поле «Номер» пробел."_qs}));
    QCOMPARE(windows_->document.Count(), 5);
    const Torvel& registry = *windows_->document.Register();
    // As Add stores them.
    QCOMPARE(registry.GetNumber(3), W(u"М555ОР"_qs));
    // The quotes in the list keep the comma inside one field, and the address gets its capitals as
    // typed entries do.
    QCOMPARE(registry.GetAdress(3), W(u"Самара, Пр. Мира 1"_qs));
    // Index 4 is the last line of the list: the repeated and the refused line between leave no gap
    // in the register.
    QCOMPARE(registry.GetModel(4), W(u"МАЗ"_qs));
    QVERIFY(!windows_->document.Saved());

    QAction* undo = Action(main(), u"ActionUndo"_qs);
    QCOMPARE(undo->text(), u"&Отменить добавление из файла 2 записей"_qs);
    // One undo takes both entries away (5 back to 3) and leaves no further step, which shows that
    // the import was not recorded entry by entry.
    undo->trigger();
    QCOMPARE(windows_->document.Count(), 3);
    QVERIFY(!undo->isEnabled());
    Action(main(), u"ActionRedo"_qs)->trigger();
    QCOMPARE(windows_->document.Count(), 5);
}

void TestListImport::theRepeatsComeInWhenChosenAndTheMappingMayChange() {
    OpenRegister();
    windows_->dialogs.QueueOpenFile(WriteList(u"list.csv"_qs, kList.toUtf8()));
    windows_->dialogs.QueueListAnswer([](TListPreview& preview) {
        TListShape shape = preview.Shape();
        // Takes the colour out of the mapping. Were Reshape to fail, the answer would be false,
        // the preview cancelled, and the count below would stay at 3.
        shape.columns[static_cast<int>(TField::Color)] = kNoColumn;
        if (!preview.Reshape(shape)) {
            return false;
        }
        preview.SetTakesRepeats(true);
        // Two new entries and the one repeat; the refused line stays out whatever is chosen.
        return preview.ToAppend() == 3;
    });
    Action(main(), u"ActionAddFromFile"_qs)->trigger();
    QCOMPARE(windows_->document.Count(), 6);
    const Torvel& registry = *windows_->document.Register();
    // Entries come in the order of the file, so the repeat lies between "Kia" (3) and "маз" (5),
    // with its Latin letters kept.
    QCOMPARE(registry.GetNumber(4), std::string("A123BC"));
    for (std::int32_t entry = 3; entry < 6; ++entry) {
        QCOMPARE(registry.GetColor(entry), std::string());
    }
}

void TestListImport::cancellingThePreviewChangesNothing() {
    OpenRegister();
    windows_->dialogs.QueueOpenFile(WriteList(u"list.csv"_qs, kList.toUtf8()));
    windows_->dialogs.QueueListAnswer([](TListPreview&) { return false; });
    Action(main(), u"ActionAddFromFile"_qs)->trigger();
    QCOMPARE(windows_->document.Count(), 3);
    QVERIFY(windows_->document.Saved());
    QVERIFY(!Action(main(), u"ActionUndo"_qs)->isEnabled());
    // Nothing chosen: no preview.
    windows_->dialogs.Clear();
    // An empty path stands for a file box closed without a choice. No preview answer is queued,
    // and the single text below is that of the file box.
    windows_->dialogs.QueueOpenFile({});
    Action(main(), u"ActionAddFromFile"_qs)->trigger();
    QCOMPARE(windows_->dialogs.Texts(), QStringList{u"Добавить из файла"_qs});
}

void TestListImport::aFileThatCannotBeReadChangesNothingAndSaysWhy() {
    OpenRegister();
    windows_->dialogs.QueueOpenFile(WriteList(u"list.xlsx"_qs, "PK\x03\x04 no workbook"));
    windows_->dialogs.QueueOpenFile(dir_->filePath(u"gone.csv"_qs));
    Action(main(), u"ActionAddFromFile"_qs)->trigger();
    Action(main(), u"ActionAddFromFile"_qs)->trigger();
    const QStringList texts = windows_->dialogs.Texts();
    // Each of the two runs shows the file box and then its error, so the errors are at 1 and 3. No
    // preview is answered because neither file gets that far.
    QCOMPARE(texts.size(), 4);
    QVERIFY2(texts[1].startsWith(u"Not an XLSX workbook: "_qs), qPrintable(texts[1]));
    QCOMPARE(texts[3], u"File not found."_qs);
    QCOMPARE(windows_->document.Count(), 3);
    QVERIFY(windows_->document.Saved());
}

// The real box, on a list read as the command reads it.
void TestListImport::thePreviewBoxIsHeardAndRecountsAsTheMappingChanges() {
    Torvel registry;
    // The plate alone is enough to make the "ока" line a repeat; the other fields play no part in
    // the counts checked here.
    registry.Add(W(u"ваз"_qs), "", W(u"А123ВС"_qs), "77", "", "", "", "");
    const TListFile list = ReadCsvList(kList.toStdString());
    const std::array<std::string, kFieldCount> captions{
        W(u"Модель"_qs),    W(u"Цвет"_qs),    W(u"Номер"_qs), W(u"Регион"_qs),
        W(u"Дата т.о."_qs), W(u"Фамилия"_qs), W(u"Имя"_qs),   W(u"Адрес"_qs)};
    const TListShape shape = GuessShape(list, captions);
    // The preview calls the lambda for a changed mapping. The lambda holds list and registry by
    // reference, so both are declared before the preview and outlive it, as the preview outlives
    // the box.
    TListPreview preview(list, shape, TakeList(list, shape, registry),
                         [&](const TListShape& changed) -> std::optional<TListEntries> {
                             return TakeList(list, changed, registry);
                         });
    TListPreviewBox box(preview, nullptr);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(UnheardControls(&box), QStringList());
    auto* counts = Find<QLabel>(box, u"ListCounts"_qs);
    QCOMPARE(counts->text(), kCounts);
    auto* refused = Find<QListView>(box, u"ListRefused"_qs);
    QCOMPARE(refused->model()->rowCount(), 1);
    QCOMPARE(refused->model()->index(0, 0).data().toString(),
             u"Строка 4: в поле «Номер» пробел."_qs);

    // The number taken from the surname's column: no line repeats, none is refused.
    auto* number = Find<TChoiceBox>(box, u"ListColumnNumber"_qs);
    QCOMPARE(number->currentIndex(), 3);  // none, then the columns from 1
    // Choice 0 is "none", so choice 6 is column 5, the surname. All four surnames differ from the
    // registered plate and none holds a blank, hence 4 new, 0 repeated and 0 refused.
    number->setCurrentIndex(6);
    QCOMPARE(preview.Shape().columns[static_cast<int>(TField::Number)], 5);
    QCOMPARE(counts->text(),
             u"Новых записей: 4. Повторяют записи регистра: 0. Строк, которые не "
             u"взять: 0."_qs);
    QCOMPARE(refused->model()->rowCount(), 0);

    // Without the title row, the titles are one more line, which has a blank in its year.
    auto* titleRow = Find<QCheckBox>(box, u"ListTitleRow"_qs);
    QVERIFY(titleRow->isChecked());
    titleRow->click();
    QCOMPARE(preview.Entries().Fresh(), 4u);
    QCOMPARE(refused->model()->index(0, 0).data().toString(),
             u"Строка 1: в поле «Дата т.о.» пробел."_qs);

    auto* repeats = Find<QCheckBox>(box, u"ListTakeRepeats"_qs);
    repeats->click();
    QVERIFY(preview.TakesRepeats());
    auto* append = Find<QPushButton>(box, u"ListAppend"_qs);
    QVERIFY(append->isEnabled());
    append->click();
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestListImport)
#include "tst_listimport.moc"
