// A whole session through the tool windows: open, add, edit, search, sort, save and open
// again, with the data files compared byte for byte.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "document/RegisterDocument.h"
#include "files/Files.h"
#include "support/Documents.h"
#include "support/FakeDialogs.h"
#include "support/FakeMainLink.h"
#include "support/FileBytes.h"
#include "support/RegisterText.h"
#include "support/ToolTesting.h"
#include "ui/common/ProgramFont.h"
#include "ui/dialogs/DialogQuestions.h"
#include "ui/tools/AddWindow.h"
#include "ui/tools/EditWindow.h"
#include "ui/tools/SearchWindow.h"
#include "ui/tools/SortWindow.h"

namespace {

// Runs one register through the add, edit, search and sort windows, which share a single document,
// so each step works on what the earlier ones left. The main window and the dialogs are fakes that
// record what they are told. At the end the document is saved, the file is compared with a stored
// fixture, and the files are read back into a second register to be compared entry by entry.
template <typename T>
T* Child(QWidget& window, const QString& name) {
    return window.findChild<T*>(name);
}

}  // namespace

class ToolFlowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UseProgramFont(); }
    void openAddEditSearchSortSaveReopen();
};

void ToolFlowTest::openAddEditSearchSortSaveReopen() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    // Declared after dir, so it runs first at any exit and the current directory is left before it
    // is removed.
    auto restore = qScopeGuard([&previous] { QDir::setCurrent(previous); });
    {
        // The inner block destroys the QFile, which closes it, before the document opens the same
        // file.
        QFile base(u"baza.txt"_qs);
        QVERIFY(base.open(QIODevice::WriteOnly));
        base.write(Fixture("flow_baza.txt"));
    }

    FakeMainLink main;
    FakeDialogs dialogs;
    TDialogQuestions questions(dialogs);
    TRegisterDocument state(questions);
    OpenDocument(state);
    QCOMPARE(state.Count(), 3);

    TAddWindow add(state, main, dialogs);
    add.OpenTool();
    // Typed in lower case on purpose: the saved file must show the form the program gives the
    // values.
    FillFields(add, {u"зил-130"_qs, u"зелёный"_qs, u"м222но"_qs, u"78"_qs, u"2011"_qs,
                     u"абрамов"_qs, u"олег"_qs, u"ул. садовая, 2"_qs});
    QTest::mouseClick(Child<QPushButton>(add, u"Button1"_qs), Qt::LeftButton);

    TEditWindow edit(state, main, dialogs);
    edit.OpenTool();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    Type(Child<QLineEdit>(edit, u"Edit9"_qs), u"2"_qs);
    // Leaving the number field with Tab makes the window look up record 2; the wait for FORD keeps
    // the new values from being set too early.
    QTest::keyClick(Child<QLineEdit>(edit, u"Edit9"_qs), Qt::Key_Tab);
    QTRY_COMPARE(Child<QLineEdit>(edit, u"Edit1"_qs)->text(), u"FORD"_qs);
    Child<QLineEdit>(edit, u"Edit2"_qs)->setText(u"чёрный"_qs);
    Child<QLineEdit>(edit, u"Edit7"_qs)->setText(u"павел"_qs);
    QTest::mouseClick(Child<QPushButton>(edit, u"Button1"_qs), Qt::LeftButton);
    QCOMPARE(dialogs.Texts(), QStringList{u"Запись изменена"_qs});

    TSearchWindow search(state, main, dialogs);
    search.OpenTool();
    // The five empty values leave the other fields blank, so the surname alone is searched for.
    FillFields(search, {{}, {}, {}, {}, {}, u"иванов"_qs});
    Child<QAbstractButton>(search, u"CheckBox6"_qs)->setChecked(true);
    QTest::mouseClick(Child<QPushButton>(search, u"Button1"_qs), Qt::LeftButton);
    // Rows are counted from 0, so this is the first entry.
    QCOMPARE(main.Rows(), std::vector<std::int32_t>{0});

    TSortWindow sort(state, main, dialogs);
    sort.OpenTool();
    QTest::mouseClick(Child<QRadioButton>(sort, u"RadioButton4"_qs), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(sort, u"Button1"_qs), Qt::LeftButton);

    SaveDocument(state);
    QCOMPARE(FileBytes(u"baza.txt"_qs), Fixture("flow_saved_baza.txt"));
    // Three entries opened and one added, at 258 bytes each: 4 * 258 = 1032.
    QCOMPARE(FileBytes(u"typefile"_qs).size(), 4 * 258);

    TBaseFile base{kBaseFileName};
    TTypeFile types;
    std::unique_ptr<Torvel> reopened;
    OpenBaseFiles(base, types, reopened);
    QCOMPARE(reopened->Count(), 4);
    for (std::int32_t i = 0; i < 4; ++i) {
        // The reopened register must agree with the one in memory in order as well as in content.
        QCOMPARE(EntryText(*reopened, i), EntryText(*state.Register(), i));
    }
    // The edited record 2 is at index 2 after the sort, and чёрный and павел have gained their
    // capitals.
    QCOMPARE(EntryText(*reopened, 2), u"FORD|Чёрный|В456ОР|50|2010|Петров|Павел|Ул. Мира 1"_qs);
}

QTEST_MAIN(ToolFlowTest)
#include "tst_toolflow.moc"
