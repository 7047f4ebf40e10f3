// The inspector's questions asked through the main window: the summary of a column, read as a
// screen reader reads it, and the repeated plates.
#include <QAbstractItemModel>
#include <QAccessible>
#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "support/AccessibleControls.h"
#include "support/FileBytes.h"
#include "support/Find.h"
#include "support/ProgramFixture.h"
#include "support/RegisterText.h"
#include "ui/speech/Announcer.h"
#include "ui/table/CurtableModel.h"

namespace {

// Entries 1, 4 and 6 share a plate (typed in both alphabets and cases), 3 and 7 another;
// entry 5 has the plate of 3 in another region.
const QStringList kLines{
    QStringLiteral("ваз-2107 белый а123вс 77 2008 иванов иван ул. ленина 5"),
    QStringLiteral("газ-3110 черный е789км 77 2007 сидоров алексей ул. тверская 8"),
    QStringLiteral("уаз-469 хаки н678ха 40 2008 ёлкин пётр ул. мира 1"),
    QStringLiteral("ока-1111 желтый A123BC 77 2007 новикова татьяна ул. щербаковская 1"),
    QStringLiteral("зил-130 голубой н678ха 71 2006 фёдоров виктор пр. ленина 70"),
    QStringLiteral("иж-2126 синий А123ВС 77 2006 никитин олег ул. пушкинская 210"),
    QStringLiteral("маз-5432 синий Н678ХА 40 2008 борисов аркадий ш. дмитровское 100"),
};

}  // namespace

class TestQuestions : public QObject, public ProgramFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void repeatsShowGroupsTogetherWithTheirNumbers();
    void noRepeatsSaysSo();
    void summaryCountsAndShowsTheEntriesOfAValue();
    void summaryFoldsAsTheFindWhenAsked();
    void summaryOfWhatTheTableShows();
    void summaryOfTheChecks();
    void summaryClosesWithEscapeAndTheFocusReturns();
    void summaryIsHeardControlByControl();
    void summaryIsExportedAsItShowsAndSaysSo();
    void summaryIsSavedAsPdfPageByPageAndSaysSo();

private:
    // Opens the summary and runs `work` on it while it is up; the summary must be closed by
    // then, or it is closed after.
    void WithSummary(const std::function<void(QDialog&)>& work);
    void OpenRegister(const QStringList& lines);
    QStringList NumbersShown() const;
    TMainWindow& main() const { return windows_->Form1; }
};

void TestQuestions::init() {
    QVERIFY(EnterFolder());
}

void TestQuestions::cleanup() {
    QVERIFY(LeaveFolder());
}

void TestQuestions::OpenRegister(const QStringList& lines) {
    QVERIFY(OpenRegisterLines(*windows_, lines));
    windows_->dialogs.Clear();
}

QStringList TestQuestions::NumbersShown() const {
    QStringList numbers;
    const TCurtableModel& model = windows_->Form1.TableModel();
    for (int row = 1; row < model.rowCount(); ++row) {
        numbers << model.index(row, 0).data().toString();
    }
    return numbers;
}

void TestQuestions::repeatsShowGroupsTogetherWithTheirNumbers() {
    QAction* repeats = Action(main(), u"ActionPlateRepeats"_qs);
    QVERIFY(!repeats->isEnabled());  // nothing loaded yet
    OpenRegister(kLines);
    QVERIFY(repeats->isEnabled());
    repeats->trigger();
    QCOMPARE(NumbersShown(), (QStringList{u"1"_qs, u"4"_qs, u"6"_qs, u"3"_qs, u"7"_qs}));
    QCOMPARE(windows_->dialogs.Texts(), QStringList{u"Повторы номеров: групп — 2, записей — 5"_qs});
    QCOMPARE(windows_->document.Count(), kLines.size());
    QVERIFY(windows_->document.Saved());
}

void TestQuestions::noRepeatsSaysSo() {
    OpenRegister(kLines.mid(0, 3));
    Action(main(), u"ActionPlateRepeats"_qs)->trigger();
    QCOMPARE(NumbersShown(), QStringList());
    QCOMPARE(windows_->dialogs.Texts(), QStringList{u"Повторов номеров нет"_qs});
}

void TestQuestions::WithSummary(const std::function<void(QDialog&)>& work) {
    bool ran = false;
    // The summary counts its first column before it shows (the window may paint meanwhile):
    // wait until it is up.
    QTimer up;
    up.callOnTimeout(this, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr || box->objectName() != u"SummaryBox"_qs) {
            return;
        }
        up.stop();
        work(*box);
        ran = true;
        if (box->isVisible()) {
            box->reject();
        }
    });
    up.start(5);
    Action(main(), u"ActionSummary"_qs)->trigger();
    QVERIFY(ran);
}

namespace {

// The table's cells as a screen reader reads them: the column's name, then the cell's text.
QStringList ReadCells(QTableView& table, int rows) {
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&table);
    QAccessibleTableInterface* cells = view->tableInterface();
    QStringList heard;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < cells->columnCount(); ++column) {
            QAccessibleInterface* cell = cells->cellAt(row, column);
            // Qt makes each header cell anew for whoever asks and leaves it to be freed.
            const QList<QAccessibleInterface*> headers =
                cell->tableCellInterface()->columnHeaderCells();
            if (headers.size() != 1) {
                return {};  // no column name to read: nothing the caller expects
            }
            heard << headers.front()->text(QAccessible::Name) + u": "_qs +
                         cell->text(QAccessible::Name);
            QAccessible::deleteAccessibleInterface(
                QAccessible::registerAccessibleInterface(headers.front()));
        }
    }
    return heard;
}

QComboBox* Combo(QDialog& box, const QString& name) {
    return box.findChild<QComboBox*>(name);
}

}  // namespace

void TestQuestions::summaryCountsAndShowsTheEntriesOfAValue() {
    OpenRegister(kLines);
    Action(main(), u"ActionShowAll"_qs)->trigger();
    WithSummary([](QDialog& box) {
        Combo(box, u"SummaryScope"_qs)->setCurrentIndex(0);
        Combo(box, u"SummaryField"_qs)->setCurrentIndex(3);  // the region
        auto* table = box.findChild<QTableView*>(u"SummaryTable"_qs);
        QCOMPARE(table->model()->rowCount(), 3);
        QCOMPARE(ReadCells(*table, 3),
                 (QStringList{u"Значение: 77"_qs, u"Записей: 4"_qs, u"Доля: 57,1 %"_qs,
                              u"Значение: 40"_qs, u"Записей: 2"_qs, u"Доля: 28,6 %"_qs,
                              u"Значение: 71"_qs, u"Записей: 1"_qs, u"Доля: 14,3 %"_qs}));
        QCOMPARE(box.findChild<QLabel*>(u"SummaryTotal"_qs)->text(), u"Записей: 7, значений: 3"_qs);
        // The chart holds the same counts, the largest at the top.
        auto* chart = box.findChild<QChartView*>(u"SummaryChart"_qs)->chart();
        QCOMPARE(chart->series().size(), 1);
        const QBarSet* bars =
            static_cast<QHorizontalBarSeries*>(chart->series().front())->barSets().front();
        QCOMPARE(bars->count(), 3);
        QCOMPARE((QList<qreal>{bars->at(0), bars->at(1), bars->at(2)}), (QList<qreal>{1, 2, 4}));
        QVERIFY(!box.findChild<QWidget*>(u"SummaryChart"_qs)->accessibleDescription().isEmpty());
        table->setCurrentIndex(table->model()->index(1, 0));
        QTest::mouseClick(box.findChild<QPushButton*>(u"SummaryShow"_qs), Qt::LeftButton);
        QVERIFY(!box.isVisible());
    });
    QCOMPARE(NumbersShown(), (QStringList{u"3"_qs, u"7"_qs}));
    QVERIFY(windows_->document.Saved());
}

void TestQuestions::summaryFoldsAsTheFindWhenAsked() {
    OpenRegister(kLines);
    WithSummary([](QDialog& box) {
        Combo(box, u"SummaryField"_qs)->setCurrentIndex(2);  // the number
        auto* model = box.findChild<QTableView*>(u"SummaryTable"_qs)->model();
        const auto rows = [model] {
            QStringList texts;
            for (int row = 0; row < model->rowCount(); ++row) {
                texts << model->index(row, 0).data().toString() + u' ' +
                             model->index(row, 1).data().toString();
            }
            return texts;
        };
        QCOMPARE(rows(),
                 (QStringList{u"Н678ХА 3"_qs, u"А123ВС 2"_qs, u"Е789КМ 1"_qs, u"A123BC 1"_qs}));
        box.findChild<QCheckBox*>(u"SummaryFold"_qs)->setChecked(true);
        // The Latin A123BC counts with А123ВС, spelt as the first of them is.
        QCOMPARE(rows(), (QStringList{u"А123ВС 3"_qs, u"Н678ХА 3"_qs, u"Е789КМ 1"_qs}));
    });
}

void TestQuestions::summaryOfWhatTheTableShows() {
    OpenRegister(kLines);
    Action(main(), u"ActionPlateRepeats"_qs)->trigger();
    WithSummary([](QDialog& box) {
        QCOMPARE(Combo(box, u"SummaryScope"_qs)->currentIndex(), 1);
        Combo(box, u"SummaryField"_qs)->setCurrentIndex(4);  // the year
        QCOMPARE(box.findChild<QLabel*>(u"SummaryTotal"_qs)->text(), u"Записей: 5, значений: 3"_qs);
        Combo(box, u"SummaryScope"_qs)->setCurrentIndex(0);
        QCOMPARE(box.findChild<QLabel*>(u"SummaryTotal"_qs)->text(), u"Записей: 7, значений: 3"_qs);
    });
}

// "Проверка" counts the entries with each kind of finding of the Add and Edit windows' checks.
void TestQuestions::summaryOfTheChecks() {
    OpenRegister(kLines);
    WithSummary([](QDialog& box) {
        Combo(box, u"SummaryField"_qs)->setCurrentIndex(8);
        QCOMPARE(Combo(box, u"SummaryField"_qs)->currentText(), u"Проверка"_qs);
        QVERIFY(!box.findChild<QCheckBox*>(u"SummaryFold"_qs)->isEnabled());
        auto* table = box.findChild<QTableView*>(u"SummaryTable"_qs);
        QCOMPARE(ReadCells(*table, 3),
                 (QStringList{u"Значение: есть замечания"_qs, u"Записей: 5"_qs, u"Доля: 71,4 %"_qs,
                              u"Значение: номер и регион повторяются"_qs, u"Записей: 5"_qs,
                              u"Доля: 71,4 %"_qs, u"Значение: латинские буквы в номере"_qs,
                              u"Записей: 1"_qs, u"Доля: 14,3 %"_qs}));
        QCOMPARE(box.findChild<QLabel*>(u"SummaryTotal"_qs)->text(), u"Записей проверено: 7"_qs);
        table->setCurrentIndex(table->model()->index(2, 0));
        QTest::mouseClick(box.findChild<QPushButton*>(u"SummaryShow"_qs), Qt::LeftButton);
    });
    QCOMPARE(NumbersShown(), (QStringList{u"4"_qs}));
}

// Escape closes the summary and leaves the table as it was; a value chosen takes the focus to
// the table with its entries, wherever it was before.
void TestQuestions::summaryClosesWithEscapeAndTheFocusReturns() {
    OpenRegister(kLines);
    Action(main(), u"ActionShowAll"_qs)->trigger();
    WithSummary([](QDialog& box) {
        QTest::keyClick(box.findChild<QTableView*>(u"SummaryTable"_qs), Qt::Key_Escape);
        QVERIFY(!box.isVisible());
    });
    QCOMPARE(NumbersShown().size(), kLines.size());
    auto* button = main().findChild<QWidget*>(u"BitBtn1"_qs);
    button->setFocus();
    QCOMPARE(main().focusWidget(), button);
    WithSummary([](QDialog& box) {
        box.findChild<QTableView*>(u"SummaryTable"_qs)->setFocus();
        QTest::keyClick(box.findChild<QTableView*>(u"SummaryTable"_qs), Qt::Key_Return);
        QVERIFY(!box.isVisible());
    });
    QCOMPARE(NumbersShown().size(), 1);  // the first model of all, one entry
    QCOMPARE(main().focusWidget(), Curtable(main()));
}

namespace {

// What the summary window says through its own spoken notification after `work`.
QString SpokenAfter(QDialog& box, const std::function<void()>& work) {
    QSignalSpy spoken(box.findChild<TAnnouncer*>(u"Announcer"_qs), &TAnnouncer::Spoken);
    work();
    if (!spoken.wait(5000)) {
        return {};
    }
    return spoken.front().at(0).toString();
}

QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished() || process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

// Every control named with the role a screen reader expects, the choice boxes telling their
// choice, the disabled "Показать записи" saying why; each count said once it is done, and
// the entries shown confirmed by the main window.
void TestQuestions::summaryIsHeardControlByControl() {
    OpenRegister(kLines);
    Action(main(), u"ActionShowAll"_qs)->trigger();
    QSignalSpy mainSpoken(main().findChild<TAnnouncer*>(u"Announcer"_qs), &TAnnouncer::Spoken);
    QTRY_VERIFY(!mainSpoken.isEmpty());  // the Show all's own
    mainSpoken.clear();
    WithSummary([](QDialog& box) {
        QStringList missed = UnheardControls(&box);
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(u"; "_qs)));
        // The two choices, the fold, the table, Show, Print, PDF, Export and Close.
        QCOMPARE(static_cast<int>(ReachableControls(&box).size()), 9);
        const QString said = SpokenAfter(box, [&box] {
            Combo(box, u"SummaryScope"_qs)->setCurrentIndex(0);
            Combo(box, u"SummaryField"_qs)->setCurrentIndex(3);  // the region
        });
        QCOMPARE(said, u"Записей: 7, значений: 3"_qs);
        auto* table = box.findChild<QTableView*>(u"SummaryTable"_qs);
        table->setCurrentIndex({});
        auto* show = box.findChild<QPushButton*>(u"SummaryShow"_qs);
        QVERIFY(!show->isEnabled());
        missed = UnheardControls(&box);
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(u"; "_qs)));
        table->setCurrentIndex(table->model()->index(1, 0));
        QVERIFY(show->isEnabled());
        show->click();
    });
    // The offscreen platform has no window manager to give the main window back its turn.
    main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main()));
    QTRY_COMPARE(mainSpoken.size(), 1);
    QCOMPARE(mainSpoken.front().at(0).toString(), u"Найдено: 2 записи"_qs);
}

// The CSV holds the summary's three columns as the window shows them, byte for byte (a share
// holds a comma and is quoted whatever the separator); the print goes through the print box.
void TestQuestions::summaryIsExportedAsItShowsAndSaysSo() {
    OpenRegister(kLines);
    const QString path = dir_->filePath(u"regions.csv"_qs);
    windows_->dialogs.QueueFileChoice({path, 0});
    windows_->dialogs.QueuePrinterFile(dir_->filePath(u"printed.pdf"_qs));
    WithSummary([&path](QDialog& box) {
        Combo(box, u"SummaryField"_qs)->setCurrentIndex(3);  // the region
        const QString said = SpokenAfter(box, [&box] {
            QTest::mouseClick(box.findChild<QPushButton*>(u"SummaryExport"_qs), Qt::LeftButton);
        });
        QCOMPARE(said, u"Экспортировано записей: 3, файл "_qs + QDir::toNativeSeparators(path));
        QVERIFY(box.isVisible());
        const QString printed = SpokenAfter(box, [&box] {
            QTest::mouseClick(box.findChild<QPushButton*>(u"SummaryPrint"_qs), Qt::LeftButton);
        });
        QCOMPARE(printed, u"Отправлено на печать: 1 стр."_qs);
    });
    QVERIFY(windows_->dialogs.AllAnswersUsed());
    QCOMPARE(FileBytes(path), QByteArray("\xEF\xBB\xBF") +
                                  u"Значение;Записей;Доля\r\n77;4;\"57,1 %\"\r\n40;2;\"28,6 %\"\r\n"
                                  u"71;1;\"14,3 %\"\r\n"_qs.toUtf8());
    QVERIFY(windows_->document.Saved());
}

// A summary longer than a page: every value on the pages, each page numbered, and the count
// of pages said is the file's own.
void TestQuestions::summaryIsSavedAsPdfPageByPageAndSaysSo() {
    QStringList lines;
    constexpr int kSurnames = 100;
    for (int i = 0; i < kSurnames; ++i) {
        lines << u"ваз-2107 белый а%1вс 77 2008 фамилия%2 иван ул. ленина 5"_qs
                     .arg(i % 1000, 3, 10, QLatin1Char('0'))
                     .arg(i);
    }
    OpenRegister(lines);
    const QString path = dir_->filePath(u"surnames.pdf"_qs);
    windows_->dialogs.QueueFileChoice({path, 0});
    QString said;
    WithSummary([&said](QDialog& box) {
        Combo(box, u"SummaryField"_qs)->setCurrentIndex(5);  // the surname
        said = SpokenAfter(box, [&box] {
            QTest::mouseClick(box.findChild<QPushButton*>(u"SummaryPdf"_qs), Qt::LeftButton);
        });
    });
    const QString info = Run(u"pdfinfo"_qs, {path});
    const QRegularExpressionMatch pages =
        QRegularExpression(u"^Pages:\\s+(\\d+)$"_qs, QRegularExpression::MultilineOption)
            .match(info);
    QVERIFY2(pages.hasMatch(), qPrintable(info));
    const int count = pages.captured(1).toInt();
    QVERIFY(count > 1);
    QCOMPARE(said, u"Сохранено в PDF: %1 стр., файл %2"_qs.arg(count).arg(
                       QDir::toNativeSeparators(path)));
    const QString text = Run(u"pdftotext"_qs, {u"-layout"_qs, path, u"-"_qs});
    QVERIFY(text.contains(u"Сводка по столбцу «Фамилия», весь регистр"_qs));
    QVERIFY(text.contains(u"Стр. %1 из %1"_qs.arg(count)));
    for (int i = 0; i < kSurnames; ++i) {
        const QRegularExpression row(u"^Фамилия%1\\s+1\\s+1,0 %$"_qs.arg(i),
                                     QRegularExpression::MultilineOption);
        QVERIFY2(text.contains(row), qPrintable(row.pattern()));
    }
}

QTEST_MAIN(TestQuestions)
#include "tst_questions.moc"
