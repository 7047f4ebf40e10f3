/*
 * Runs the output commands on a three-entry register and checks the files, boxes and spoken
 * messages that result. Every test starts in a temporary folder that is made the current
 * directory, with a register file written there and opened by the program's own command. A test
 * queues the answer for a box first and then triggers the action, which takes that answer while it
 * runs. The results are read back as raw bytes or through pdftotext and python3 with openpyxl,
 * which must be installed.
 */
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "support/FileBytes.h"
#include "support/Find.h"
#include "support/ProgramWindows.h"
#include "ui/common/ProgramFont.h"
#include "ui/export/ExportCommands.h"
#include "ui/speech/Announcer.h"

// Print, PDF and export through the main window's commands, with the save and print boxes
// answered by the fake and every file read back by an independent reader.
class ExportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseProgramFont(); }
    void init();
    void cleanup();
    void exportPutsOutWhatTheTableShowsInItsOrder();
    void pdfOfASearchResultHasHeadingRowsAndPageNumbers();
    void printGoesThroughThePrintBoxes();
    void cancelledAndFailedExportsLeaveNoFileAndTheRegisterAsItWas();
    void suggestedNameIsTheFolderAndTheDate();
    void eachTellsWhatItWroteOrThatItDidNot_data();
    void eachTellsWhatItWroteOrThatItDidNot();
    void eachKindOfTheSaveBoxWritesItsOwnFormat_data();
    void eachKindOfTheSaveBoxWritesItsOwnFormat();

private:
    void Open();
    QString Run(const QString& program, const QStringList& arguments);
    // With -layout the text keeps its arrangement on the page, and the final - sends it to
    // standard output, where Run() collects it.
    QString Pdf(const QString& path) {
        return Run(u"pdftotext"_qs, {u"-layout"_qs, path, u"-"_qs});
    }

    std::unique_ptr<QTemporaryDir> dir_;
    // The directory to return to before the temporary folder is removed.
    QString previous_;
    std::unique_ptr<ProgramWindows> w_;
};

void ExportTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    previous_ = QDir::currentPath();
    // Comes before the file is written and the windows are built, because baza.txt is named
    // relative to the current directory.
    QVERIFY(QDir::setCurrent(dir_->path()));
    QFile base(u"baza.txt"_qs);
    QVERIFY(base.open(QIODevice::WriteOnly));
    base.write(Fixture("flow_baza.txt"));
    // QFile buffers its writes, so the file must be closed before the program opens it, or it
    // might read an incomplete register.
    base.close();
    w_ = std::make_unique<ProgramWindows>();
    Open();
}

void ExportTest::cleanup() {
    // Windows go first, while their folder still exists. The current directory is then moved away,
    // since some systems refuse to remove a folder that is in use as one.
    w_.reset();
    QDir::setCurrent(previous_);
    dir_.reset();
}

void ExportTest::Open() {
    // Queued before the trigger, because the question is answered while the command runs.
    w_->dialogs.QueueAnswer(TAnswer::Yes);
    Action(w_->Form1, u"ActionOpen"_qs)->trigger();
    QCOMPARE(w_->document.Count(), 3);
    // Forgets the boxes of the opening, so that the tests count only those of their own commands.
    w_->dialogs.Clear();
}

QString ExportTest::Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // On failure the QTest macros execute a plain return, which does not compile in a function
    // returning QString. The lambda takes that return: the failure is recorded and Run() goes on
    // to return whatever was printed.
    [&] { QVERIFY2(process.waitForFinished(60000), qPrintable(program)); }();
    [&] { QCOMPARE(process.exitCode(), 0); }();
    return QString::fromUtf8(process.readAllStandardOutput());
}

void ExportTest::exportPutsOutWhatTheTableShowsInItsOrder() {
    const QString csv = dir_->filePath(u"rows.csv"_qs);
    const QString xlsx = dir_->filePath(u"rows.xlsx"_qs);
    Action(w_->Form1, u"ActionShowAll"_qs)->trigger();
    w_->dialogs.QueueFileChoice({csv, 3});  // Windows-1251, comma
    Action(w_->Form1, u"ActionExport"_qs)->trigger();
    // The kinds are chosen by position, so five offered kinds mean 0 to 4.
    QCOMPARE(w_->dialogs.OfferedKinds().size(), 5);
    const QString read =
        Run(u"/usr/bin/python3"_qs, {u"-c"_qs,
                                     u"import csv,sys\n"
                                     u"for r in csv.reader(open(sys.argv[1], encoding='cp1251', "
                                     u"newline='')): print('|'.join(r))"_qs,
                                     csv});
    QCOMPARE(read.split(u'\n').at(0), u"№|Модель|Цвет|Номер|Регион|Дата т.о.|Фамилия|Имя|Адрес"_qs);
    QCOMPARE(read.split(u'\n').at(1),
             u"1|ВАЗ-2107|Красный|А123ВС|77|2008|Иванов|Иван|Ул. Ленина, Д. 5"_qs);
    // The heading and three entries, each printed with its own line end.
    QCOMPARE(read.count(u'\n'), 4);

    // Indexes 2 and 0 in reverse order: the file must give entry 3 before entry 1 and leave out
    // entry 2, following the table and not the register.
    w_->Form1.ShowRows({2, 0}, u"Результат поиска: Модель = X"_qs);
    w_->dialogs.QueueFileChoice({xlsx, 4});
    Action(w_->Form1, u"ActionExport"_qs)->trigger();
    const QString cells =
        Run(u"/usr/bin/python3"_qs, {u"-c"_qs,
                                     u"import openpyxl,sys\n"
                                     u"s=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                     u"print(s.title)\n"
                                     u"for r in s.iter_rows(values_only=True): print(repr(r))"_qs,
                                     xlsx});
    QCOMPARE(cells.split(u'\n').at(0), u"Записи"_qs);
    QVERIFY2(cells.split(u'\n').at(2).startsWith(u"(3, 'LADA', 'Белый', 'Е111КХ', '99', 2012"_qs),
             qPrintable(cells));
    QVERIFY(cells.split(u'\n').at(3).startsWith(u"(1, 'ВАЗ-2107'"_qs));
    QCOMPARE(w_->dialogs.Boxes().size(), std::size_t{2});  // the two save boxes, nothing else
}

void ExportTest::pdfOfASearchResultHasHeadingRowsAndPageNumbers() {
    w_->Form1.SetMainEnabled(true);
    auto* search = &w_->Form4;
    Action(w_->Form1, u"ActionSearch"_qs)->trigger();
    // Typed in small letters, yet the heading of the result is expected to read Иванов.
    search->findChild<QLineEdit*>(u"Edit6"_qs)->setText(u"иванов"_qs);
    search->findChild<QCheckBox*>(u"CheckBox6"_qs)->setChecked(true);
    QTest::mouseClick(search->findChild<QPushButton*>(u"Button1"_qs), Qt::LeftButton);
    const QString pdf = dir_->filePath(u"found.pdf"_qs);
    w_->dialogs.QueueFileChoice({pdf, 0});
    Action(w_->Form1, u"ActionExportPdf"_qs)->trigger();
    const QString text = Pdf(pdf);
    for (const QString& part : {u"База данных ОРВЕЛ"_qs, u"Папка: "_qs + QDir::currentPath(),
                                u"Результат поиска: Фамилия = Иванов"_qs, u"Дата т.о."_qs,
                                u"ВАЗ-2107"_qs, u"Ул. Ленина, Д. 5"_qs, u"Стр. 1 из 1"_qs}) {
        QVERIFY2(text.contains(part), qPrintable(part + u"\n"_qs + text));
    }
    // The search leaves out the LADA entry, so finding it here would mean that the whole register
    // was printed.
    QVERIFY(!text.contains(u"LADA"_qs));
}

void ExportTest::printGoesThroughThePrintBoxes() {
    Action(w_->Form1, u"ActionShowAll"_qs)->trigger();
    const QString printed = dir_->filePath(u"printed.pdf"_qs);
    w_->dialogs.QueuePrinterFile(printed);
    Action(w_->Form1, u"ActionPrint"_qs)->trigger();
    // The first box must be the preview, so the page is shown before anything goes to the printer.
    QCOMPARE(w_->dialogs.Boxes().front().type, FakeDialogs::Type::Preview);
    // The picture of a printed page in the documentation is made from this page.
    if (const QString keep = qEnvironmentVariable("ORVEL_KEEP_PRINT"); !keep.isEmpty()) {
        // QFile::copy does not overwrite, so an earlier picture has to be removed first.
        QFile::remove(keep);
        QVERIFY(QFile::copy(printed, keep));
    }
    const QString text = Pdf(printed);
    QVERIFY2(text.contains(u"Все записи"_qs) && text.contains(u"LADA"_qs) &&
                 text.contains(u"Стр. 1 из 1"_qs),
             qPrintable(text));
}

void ExportTest::cancelledAndFailedExportsLeaveNoFileAndTheRegisterAsItWas() {
    Action(w_->Form1, u"ActionShowAll"_qs)->trigger();
    const QByteArray base = FileBytes(u"baza.txt"_qs);
    // Hidden files are listed too, so a temporary file left behind by a failed export would show.
    const QStringList before = QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden);
    w_->dialogs.QueueFileChoice({});
    Action(w_->Form1, u"ActionExport"_qs)->trigger();
    // The folder missing does not exist, so the file cannot be created there; the empty choice
    // above stands for a cancelled box.
    w_->dialogs.QueueFileChoice({dir_->filePath(u"missing/rows.xlsx"_qs), 4});
    Action(w_->Form1, u"ActionExport"_qs)->trigger();
    w_->dialogs.QueueFileChoice({dir_->filePath(u"missing/rows.pdf"_qs), 0});
    Action(w_->Form1, u"ActionExportPdf"_qs)->trigger();
    w_->dialogs.QueuePrinterFile(QString());
    Action(w_->Form1, u"ActionPrint"_qs)->trigger();
    // One message each for the failed XLSX and the failed PDF; the cancelled export and the
    // cancelled print add none.
    QCOMPARE(w_->dialogs.Texts().filter(u"Invalid filename."_qs).size(), 2);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), before);
    QCOMPARE(FileBytes(u"baza.txt"_qs), base);
    // Putting data out is no change to the register, so it still counts as saved and the Save
    // command stays disabled.
    QVERIFY(w_->document.Saved());
    QVERIFY(!Action(w_->Form1, u"ActionSave"_qs)->isEnabled());
}

void ExportTest::suggestedNameIsTheFolderAndTheDate() {
    // Cancelling is enough here: the box records the suggested path before it is answered. The
    // name is the folder's own name, a hyphen, the date as year-month-day and .csv.
    w_->dialogs.QueueFileChoice({});
    Action(w_->Form1, u"ActionExport"_qs)->trigger();
    const QDir folder(QDir::currentPath());
    QCOMPARE(w_->dialogs.Boxes().front().text,
             u"Экспорт…\n"_qs +
                 folder.filePath(folder.dirName() + u'-' +
                                 QDate::currentDate().toString(Qt::ISODate) + u".csv"_qs));
}

// What the screen reader hears after each: what was written and where, or that nothing was.
void ExportTest::eachTellsWhatItWroteOrThatItDidNot_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("file");  // empty: cancelled in the file or print box
    QTest::addColumn<QString>("said");  // %1: the file
    QTest::addColumn<int>("errors");
    QTest::newRow("CSV") << u"ActionExport"_qs << u"rows.csv"_qs
                         << u"Экспортировано записей: 3, файл %1"_qs << 0;
    QTest::newRow("XLSX") << u"ActionExport"_qs << u"rows.xlsx"_qs
                          << u"Экспортировано записей: 3, файл %1"_qs << 0;
    QTest::newRow("export cancelled")
        << u"ActionExport"_qs << QString() << u"Экспорт отменен"_qs << 0;
    QTest::newRow("export failed")
        << u"ActionExport"_qs << u"missing/rows.csv"_qs << u"Экспорт не выполнен"_qs << 1;
    QTest::newRow("PDF") << u"ActionExportPdf"_qs << u"rows.pdf"_qs
                         << u"Сохранено в PDF: 1 стр., файл %1"_qs << 0;
    QTest::newRow("PDF cancelled")
        << u"ActionExportPdf"_qs << QString() << u"Экспорт в PDF отменен"_qs << 0;
    QTest::newRow("PDF failed") << u"ActionExportPdf"_qs << u"missing/rows.pdf"_qs
                                << u"Экспорт в PDF не выполнен"_qs << 1;
    QTest::newRow("print") << u"ActionPrint"_qs << u"printed.pdf"_qs
                           << u"Отправлено на печать: 1 стр."_qs << 0;
    QTest::newRow("print cancelled")
        << u"ActionPrint"_qs << QString() << u"Печать отменена"_qs << 0;
}

void ExportTest::eachTellsWhatItWroteOrThatItDidNot() {
    QFETCH(QString, action);
    QFETCH(QString, file);
    QFETCH(QString, said);
    QFETCH(int, errors);
    w_->Form1.ShowCentred();
    QVERIFY(QTest::qWaitForWindowActive(&w_->Form1));
    auto* announcer = w_->Form1.findChild<TAnnouncer*>(u"Announcer"_qs);
    QSignalSpy spoken(announcer, &TAnnouncer::Spoken);
    // The opening took place in init(), but its message is spoken only now that the window is
    // shown. It is awaited and cleared so that it is not counted with the command's own.
    QTRY_COMPARE(spoken.size(), 1);  // the Open's own
    spoken.clear();
    Action(w_->Form1, u"ActionShowAll"_qs)->trigger();
    // An empty name must stay empty to mean cancelled; joined to the folder it would become the
    // folder's path.
    const QString path = file.isEmpty() ? QString() : dir_->filePath(file);
    if (action == u"ActionPrint"_qs) {
        w_->dialogs.QueuePrinterFile(path);
    } else {
        w_->dialogs.QueueFileChoice({path, file.endsWith(u".xlsx"_qs) ? 4 : 0});
    }
    Action(w_->Form1, action)->trigger();
    QVERIFY(w_->dialogs.AllAnswersUsed());
    // The first box is the file or print box itself, so what remains after subtracting it are the
    // error boxes.
    QCOMPARE(w_->dialogs.Boxes().size() - 1, static_cast<std::size_t>(errors));
    // Two commands have run since the spy was cleared, yet exactly one message is expected: that
    // of the second.
    QTRY_COMPARE(spoken.size(), 1);
    // The texts without %1 come out of arg() unchanged, so the same line serves the cancelled and
    // failed rows.
    QCOMPARE(spoken.front().at(0).toString(), said.arg(path));
}

// The kind chosen in the save box decides what is written, whatever the name says; a name typed
// without a kind of the list goes by its extension.
void ExportTest::eachKindOfTheSaveBoxWritesItsOwnFormat_data() {
    // 0 to 4 are positions in the list of kinds; -1 stands for a name typed without choosing one.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("begins");
    const QByteArray utf8Title = "\xEF\xBB\xBF\xE2\x84\x96";  // the byte-order mark, "№"
    // № is the single byte B9 in Windows-1251. As it is the whole first heading, the separator
    // follows directly and the first bytes show both encoding and separator.
    const QByteArray cp1251Title = "\xB9";
    // An XLSX file is a zip archive, and these four bytes open one.
    const QByteArray zip("PK\x03\x04", 4);
    QTest::newRow("UTF-8 ;") << 0 << u"rows.out"_qs << utf8Title + ';';
    QTest::newRow("UTF-8 ,") << 1 << u"rows.out"_qs << utf8Title + ',';
    // The name contradicts the kind on purpose, as it does in the XLSX row with rows.csv: the kind
    // must win.
    QTest::newRow("1251 ;") << 2 << u"rows.xlsx"_qs << cp1251Title + ';';
    QTest::newRow("1251 ,") << 3 << u"rows.out"_qs << cp1251Title + ',';
    QTest::newRow("XLSX") << 4 << u"rows.csv"_qs << zip;
    // The extension is recognised in capitals as well; an unknown one, as in the last row, gives
    // UTF-8 text with semicolons.
    QTest::newRow("by name, xlsx") << -1 << u"rows.XLSX"_qs << zip;
    QTest::newRow("by name, csv") << -1 << u"rows.csv"_qs << utf8Title + ';';
    QTest::newRow("by name, other") << -1 << u"rows.out"_qs << utf8Title + ';';
}

void ExportTest::eachKindOfTheSaveBoxWritesItsOwnFormat() {
    QFETCH(int, kind);
    QFETCH(QString, file);
    QFETCH(QByteArray, begins);
    Action(w_->Form1, u"ActionShowAll"_qs)->trigger();
    const QString path = dir_->filePath(file);
    w_->dialogs.QueueFileChoice({path, kind});
    Action(w_->Form1, u"ActionExport"_qs)->trigger();
    QVERIFY(w_->dialogs.AllAnswersUsed());
    const QByteArray written = FileBytes(path);
    // Shown in hexadecimal on failure, because a byte-order mark or zip signature would not be
    // readable as text.
    QVERIFY2(written.startsWith(begins), written.left(16).toHex().constData());
}

QTEST_MAIN(ExportTest)
#include "tst_export.moc"
