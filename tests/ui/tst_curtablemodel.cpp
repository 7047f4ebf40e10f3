// The main table's model: title row, all entries, chosen entries, and cells built on demand.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "registry/AutoArray.h"
#include "support/RegisterText.h"
#include "ui/Cp1251.h"
#include "ui/CurtableModel.h"

// Each test gets a register of three entries and a model over it that starts with the title row
// alone. Table row 0 holds the titles, so entry n stands in row n + 1 when all entries are shown.
class TestCurtableModel : public QObject {
    Q_OBJECT

private slots:
    void init();
    void titleRowAlone();
    void allEntriesShowRowTexts();
    void chosenEntriesKeepTheirRecordNumbers();
    void cellsAreReadOnlyAndSelectable();
    void replacedRegistryIsReadAfresh();
    void millionEntriesAddNoRows();

private:
    QString Cell(int row, int column) const {
        return model_->data(model_->index(row, column)).toString();
    }

    // The model is given this pointer by reference, so a register assigned here later is the one
    // it reads. Being declared first, it is destroyed after the model and the tester.
    std::unique_ptr<Torvel> registry_;
    std::unique_ptr<TCurtableModel> model_;
    // Checks the model's consistency whenever it signals a change, and reports a breach as a
    // failure of the running test.
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

void TestCurtableModel::init() {
    registry_ = std::make_unique<Torvel>();
    AddEntry(*registry_,
             {QStringLiteral("ваз-2107"), QStringLiteral("белый"), QStringLiteral("а123вс"),
              QStringLiteral("77"), QStringLiteral("2008"), QStringLiteral("иванов"),
              QStringLiteral("иван"), QStringLiteral("ул. ленина 5")});
    // Empty colour and address and the leading blank in " 50" must reach the cells as they are.
    AddEntry(*registry_,
             {QStringLiteral("газ"), QString(), QStringLiteral("е789км"), QStringLiteral(" 50"),
              QStringLiteral("2007"), QStringLiteral("ёлкин"), QStringLiteral("пётр"), QString()});
    // An entry of eight empty values, whose row shows nothing but its record number.
    AddEntry(*registry_, {});
    model_ = std::make_unique<TCurtableModel>(registry_);
    tester_ = std::make_unique<QAbstractItemModelTester>(
        model_.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestCurtableModel::titleRowAlone() {
    QCOMPARE(model_->rowCount(), 1);
    QCOMPARE(model_->columnCount(), 9);
    const QStringList titles{
        QStringLiteral("№"),       QStringLiteral("Модель"), QStringLiteral("Цвет"),
        QStringLiteral("Номер"),   QStringLiteral("Регион"), QStringLiteral("Дата т.о."),
        QStringLiteral("Фамилия"), QStringLiteral("Имя"),    QStringLiteral("Адрес")};
    for (int column = 0; column < 9; ++column) {
        QCOMPARE(Cell(0, column), titles[column]);
    }
    // The title row stands for no entry, which the model tells by -1.
    QCOMPARE(model_->EntryOfRow(0), -1);
    QCOMPARE(model_->data(model_->index(0, 0), Qt::EditRole), QVariant());
}

void TestCurtableModel::allEntriesShowRowTexts() {
    // A switch of view must come as a single reset, so that attached views reread the table once.
    QSignalSpy reset(model_.get(), &QAbstractItemModel::modelReset);
    model_->ShowAllEntries();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model_->rowCount(), 4);
    // Each row shows the nine lines of the entry's row text, in order.
    for (int row = 1; row <= 3; ++row) {
        std::string text;
        // Entries count from 0 and table rows from 1, hence row - 1.
        registry_->RowText(row - 1, text);
        QStringList cells;
        for (int column = 0; column < 9; ++column) {
            cells << Cell(row, column);
        }
        // Joining with line breaks rebuilds the whole row text, so a missing, extra or misplaced
        // line fails the comparison.
        QCOMPARE(cells.join(u'\n'), FromCp1251(text));
    }
    QCOMPARE(Cell(1, 1), QStringLiteral("ВАЗ-2107"));
    QCOMPARE(Cell(2, 2), QString());
    QCOMPARE(Cell(2, 4), QStringLiteral(" 50"));
    QCOMPARE(Cell(2, 6), QStringLiteral("Ёлкин"));
    QCOMPARE(Cell(3, 0), QStringLiteral("3"));

    model_->ShowTitleOnly();
    QCOMPARE(model_->rowCount(), 1);
    QCOMPARE(Cell(0, 1), QStringLiteral("Модель"));
}

void TestCurtableModel::chosenEntriesKeepTheirRecordNumbers() {
    // The indices are out of order on purpose: entry 2 comes first and shows record number 3, then
    // entry 0 shows 1.
    model_->ShowEntries({2, 0});
    QCOMPARE(model_->rowCount(), 3);
    QCOMPARE(Cell(1, 0), QStringLiteral("3"));
    QCOMPARE(Cell(2, 0), QStringLiteral("1"));
    QCOMPARE(Cell(2, 7), QStringLiteral("Иван"));
    QCOMPARE(model_->EntryOfRow(1), 2);
    // Two entries fill rows 1 and 2, so row 3 is past the end and also gives -1.
    QCOMPARE(model_->EntryOfRow(3), -1);
    // An empty choice means no entries, not all of them; the title row remains.
    model_->ShowEntries({});
    QCOMPARE(model_->rowCount(), 1);
}

void TestCurtableModel::cellsAreReadOnlyAndSelectable() {
    model_->ShowAllEntries();
    // Row 0 is the title row and row 2 an entry; both must carry the same flags.
    for (int row : {0, 2}) {
        const Qt::ItemFlags flags = model_->flags(model_->index(row, 3));
        QVERIFY(flags.testFlag(Qt::ItemIsSelectable));
        QVERIFY(flags.testFlag(Qt::ItemIsEnabled));
        QVERIFY(!flags.testFlag(Qt::ItemIsEditable));
    }
    QVERIFY(!model_->setData(model_->index(1, 1), QStringLiteral("x")));
}

void TestCurtableModel::replacedRegistryIsReadAfresh() {
    model_->ShowAllEntries();
    // Open replaces the registry after cutting the table; a stale row must not read freed
    // entries even if a refresh were missed.
    registry_ = std::make_unique<Torvel>();
    // The model still counts four rows, but the new register is empty, so the cell comes out
    // empty.
    QCOMPARE(Cell(2, 1), QString());
    registry_.reset();
    QCOMPARE(Cell(1, 1), QString());
    // Without a register, showing all entries leaves the title row alone.
    model_->ShowAllEntries();
    QCOMPARE(model_->rowCount(), 1);
}

void TestCurtableModel::millionEntriesAddNoRows() {
    auto big = std::make_unique<Torvel>();
    big->Reserve(1'000'000);
    // Converted once here instead of a million times in the loop.
    const std::string model = W(QStringLiteral("ВАЗ"));
    for (int i = 0; i < 1'000'000; ++i) {
        big->Add(model, "", "", "", "", "", "", "");
    }
    registry_ = std::move(big);
    tester_.reset();  // the tester walks every row; here only the counts matter
    model_->ShowAllEntries();
    // One row more than there are entries, for the titles.
    QCOMPARE(model_->rowCount(), 1'000'001);
    // The last row is entry 999,999, shown with record number 1000000.
    QCOMPARE(Cell(1'000'000, 0), QStringLiteral("1000000"));
    QCOMPARE(Cell(1'000'000, 1), QStringLiteral("ВАЗ"));
}

QTEST_MAIN(TestCurtableModel)
#include "tst_curtablemodel.moc"
