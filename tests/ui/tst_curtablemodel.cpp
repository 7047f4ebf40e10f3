// The main table's model: title row, all entries, chosen entries, and cells built on demand.
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "document/DocumentObserver.h"
#include "registry/AutoArray.h"
#include "registry/Change.h"
#include "support/RegisterText.h"
#include "ui/common/Cp1251.h"
#include "ui/table/CurtableModel.h"

// Checks the table model against a small register: what its cells return, how many rows it has and
// which signals it sends when the register changes. Row 0 holds the titles, so with all entries
// shown entry n stands in row n + 1 and the row count is one more than the number of entries. The
// model reads through registry_ itself, which lets a test swap or empty that pointer under a
// living model. A change must be made in the register before Follow is called, since the model
// then compares what it was told with what it finds there.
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
    void followsAChangeRowByRow_data();
    void followsAChangeRowByRow();

private:
    // An invalid variant also turns into an empty string, so a comparison with QString() holds
    // both for an empty value and for a cell without data.
    QString Cell(int row, int column) const {
        return model_->data(model_->index(row, column)).toString();
    }

    // Members are destroyed in reverse order: the tester goes before the model it watches, and the
    // model before the register it reads.
    std::unique_ptr<Torvel> registry_;
    std::unique_ptr<TCurtableModel> model_;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

void TestCurtableModel::init() {
    registry_ = std::make_unique<Torvel>();
    AddEntry(*registry_,
             {QStringLiteral("ваз-2107"), QStringLiteral("белый"), QStringLiteral("а123вс"),
              QStringLiteral("77"), QStringLiteral("2008"), QStringLiteral("иванов"),
              QStringLiteral("иван"), QStringLiteral("ул. ленина 5")});
    // This entry has an empty colour and address and a blank before its region; the next one is
    // empty throughout. Both must still fill a row.
    AddEntry(*registry_,
             {QStringLiteral("газ"), QString(), QStringLiteral("е789км"), QStringLiteral(" 50"),
              QStringLiteral("2007"), QStringLiteral("ёлкин"), QStringLiteral("пётр"), QString()});
    AddEntry(*registry_, {});
    // The model gets the owning pointer itself, not the register behind it, and ownership stays
    // here.
    model_ = std::make_unique<TCurtableModel>(registry_);
    // The tester checks the model's consistency whenever it sends a signal, and in this mode a
    // violation fails the running test.
    tester_ = std::make_unique<QAbstractItemModelTester>(
        model_.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestCurtableModel::titleRowAlone() {
    // The register already holds three entries, but none is shown until the model is told to show
    // them.
    QCOMPARE(model_->rowCount(), 1);
    QCOMPARE(model_->columnCount(), 9);
    const QStringList titles{
        QStringLiteral("№"),       QStringLiteral("Модель"), QStringLiteral("Цвет"),
        QStringLiteral("Номер"),   QStringLiteral("Регион"), QStringLiteral("Дата т.о."),
        QStringLiteral("Фамилия"), QStringLiteral("Имя"),    QStringLiteral("Адрес")};
    for (int column = 0; column < 9; ++column) {
        QCOMPARE(Cell(0, column), titles[column]);
    }
    QCOMPARE(model_->EntryOfRow(0), -1);
    QCOMPARE(model_->data(model_->index(0, 0), Qt::EditRole), QVariant());
}

void TestCurtableModel::allEntriesShowRowTexts() {
    QSignalSpy reset(model_.get(), &QAbstractItemModel::modelReset);
    model_->ShowAllEntries();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model_->rowCount(), 4);
    // Each row shows the nine lines of the entry's row text, in order.
    for (int row = 1; row <= 3; ++row) {
        std::string text;
        registry_->RowText(row - 1, text);
        QStringList cells;
        for (int column = 0; column < 9; ++column) {
            cells << Cell(row, column);
        }
        // RowText separates its nine parts by line breaks, so joining the cells the same way
        // compares the whole row at once.
        QCOMPARE(cells.join(u'\n'), FromCp1251(text));
    }
    // The loop above takes its expected texts from the register itself; these literals pin down
    // the values, such as the capitals and the kept blank in " 50".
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
    // The given order is kept and column 0 shows the entry's index plus one, so entry 2 comes
    // first with number 3.
    model_->ShowEntries({2, 0});
    QCOMPARE(model_->rowCount(), 3);
    QCOMPARE(Cell(1, 0), QStringLiteral("3"));
    QCOMPARE(Cell(2, 0), QStringLiteral("1"));
    QCOMPARE(Cell(2, 7), QStringLiteral("Иван"));
    QCOMPARE(model_->EntryOfRow(1), 2);
    // With two entries chosen the last row is 2, so row 3 lies past the end and has no entry.
    QCOMPARE(model_->EntryOfRow(3), -1);
    // An empty choice shows the titles alone, not all entries.
    model_->ShowEntries({});
    QCOMPARE(model_->rowCount(), 1);
}

void TestCurtableModel::cellsAreReadOnlyAndSelectable() {
    model_->ShowAllEntries();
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
    // The model still counts four rows here while the new register is empty, so each read has to
    // check the entry's index against the present register.
    QCOMPARE(Cell(2, 1), QString());
    registry_.reset();
    // The same must hold with no register at all, and showing all entries then leaves just the
    // title row.
    QCOMPARE(Cell(1, 1), QString());
    model_->ShowAllEntries();
    QCOMPARE(model_->rowCount(), 1);
}

void TestCurtableModel::millionEntriesAddNoRows() {
    auto big = std::make_unique<Torvel>();
    big->Reserve(1'000'000);
    // Converted once, outside the loop, as the same bytes serve all million entries.
    const std::string model = W(QStringLiteral("ВАЗ"));
    for (int i = 0; i < 1'000'000; ++i) {
        big->Add(model, "", "", "", "", "", "", "");
    }
    registry_ = std::move(big);
    tester_.reset();  // the tester walks every row; here only the counts matter
    model_->ShowAllEntries();
    QCOMPARE(model_->rowCount(), 1'000'001);
    QCOMPARE(Cell(1'000'000, 0), QStringLiteral("1000000"));
    QCOMPARE(Cell(1'000'000, 1), QStringLiteral("ВАЗ"));
}

// The change is made in the registry first, then told, as the document tells its views.
void TestCurtableModel::followsAChangeRowByRow_data() {
    QTest::addColumn<bool>("chosenShown");  // the table shows chosen entries, not all
    QTest::addColumn<int>("change");  // 0 Edit of entry 1, 1 Add, 2 Delete of number 2, 3 Insert
    QTest::addColumn<int>("told");    // 0 as made, 1 told as an Edit of entry 1
    QTest::addColumn<QString>("signal");  // the first one the model sent
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<QStringList>("models");  // the rows' models after it
    const QStringList models{u"ВАЗ-2107"_qs, u"ГАЗ"_qs, QString()};
    // Entry 1 stands in row 2, below the titles. The rows that expect a reset carry 0 as firstRow,
    // which the test does not look at.
    QTest::newRow("edit") << false << 0 << 0 << u"dataChanged"_qs << 2
                          << QStringList{models[0], u"Х"_qs, models[2]};
    QTest::newRow("add") << false << 1 << 0 << u"rowsInserted"_qs << 4
                         << (QStringList(models) << u"Х"_qs);
    QTest::newRow("delete") << false << 2 << 0 << u"modelReset"_qs << 0
                            << QStringList{models[0], models[2]};
    QTest::newRow("insert") << false << 3 << 0 << u"modelReset"_qs << 0
                            << QStringList{u"Х"_qs, models[0], models[1], models[2]};
    // The register loses an entry but the model is told of an edit. It finds two entries where it
    // showed three, and has to start afresh with a reset.
    QTest::newRow("a count that does not follow")
        << false << 2 << 1 << u"modelReset"_qs << 0 << QStringList{models[0], models[2]};
    // Only entry 0 is shown before the change, yet all three are expected after it: Follow brings
    // a table of chosen entries back to the full list.
    QTest::newRow("chosen entries")
        << true << 0 << 0 << u"modelReset"_qs << 0 << QStringList{models[0], u"Х"_qs, models[2]};
}

void TestCurtableModel::followsAChangeRowByRow() {
    QFETCH(bool, chosenShown);
    QFETCH(int, change);
    QFETCH(int, told);
    QFETCH(QString, signal);
    QFETCH(int, firstRow);
    QFETCH(QStringList, models);
    chosenShown ? model_->ShowEntries({0}) : model_->ShowAllEntries();
    const TChange::TValues values{W(u"Х"_qs), "", "", "", "", "", "", ""};
    // Both arrays are indexed by change and must stay in step. Delete takes a number counted from
    // 1, so Delete(2) goes with Removed(1, 1), while the other positions count from 0.
    const TChange made[] = {TChange::Edit(1, values), TChange::Add(values), TChange::Delete(2),
                            TChange::Insert(0, values)};
    const TTableChange tables[] = {TTableChange::Changed(1), TTableChange::Inserted(3, 1),
                                   TTableChange::Removed(1, 1), TTableChange::Inserted(0, 1)};
    ApplyChange(*registry_, made[change]);
    // The spies start after the table was filled, so the reset sent by that filling is not
    // counted.
    QSignalSpy changed(model_.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(model_.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model_.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model_.get(), &QAbstractItemModel::modelReset);
    model_->Follow(told == 0 ? tables[change] : TTableChange::Changed(1));
    QCOMPARE(reset.size(), signal == u"modelReset"_qs ? 1 : 0);
    if (signal == u"dataChanged"_qs) {
        QCOMPARE(changed.size(), 1);
        // One signal must span the entire row, from column 0 to column 8.
        QCOMPARE(changed.front().at(0).toModelIndex(), model_->index(firstRow, 0));
        QCOMPARE(changed.front().at(1).toModelIndex(), model_->index(firstRow, 8));
    }
    // A deletion is expected as a reset, so no row of the data may send rowsRemoved.
    QCOMPARE(removed.size(), 0);
    if (signal == u"rowsInserted"_qs) {
        QCOMPARE(inserted.size(), 1);
        // Arguments 1 and 2 are the first and last new row; they are equal because one entry was
        // added.
        QCOMPARE(inserted.front().at(1).toInt(), firstRow);
        QCOMPARE(inserted.front().at(2).toInt(), firstRow);
    }
    QCOMPARE(model_->rowCount(), models.size() + 1);
    for (int row = 1; row <= models.size(); ++row) {
        QCOMPARE(Cell(row, 1), models[row - 1]);
        // Numbers must follow the new positions: after the insert at the front the former entry 1
        // shows 2.
        QCOMPARE(Cell(row, 0), QString::number(row));
    }
}

QTEST_MAIN(TestCurtableModel)
#include "tst_curtablemodel.moc"
