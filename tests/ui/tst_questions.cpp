// The inspector's questions asked through the main window: the repeated plates.
#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "support/Find.h"
#include "support/ProgramWindows.h"
#include "support/RegisterText.h"
#include "ui/CurtableModel.h"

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

class TestQuestions : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void repeatsShowGroupsTogetherWithTheirNumbers();
    void noRepeatsSaysSo();

private:
    void OpenRegister(const QStringList& lines);
    QStringList NumbersShown() const;
    TMainWindow& main() const { return windows_->Form1; }

    QString startDir_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ProgramWindows> windows_;
};

void TestQuestions::init() {
    startDir_ = QDir::currentPath();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir::setCurrent(dir_->path()));
    windows_ = std::make_unique<ProgramWindows>();
    windows_->Form1.ShowCentred();
    QVERIFY(QTest::qWaitForWindowActive(&windows_->Form1));
}

void TestQuestions::cleanup() {
    windows_.reset();
    QVERIFY(QDir::setCurrent(startDir_));
    dir_.reset();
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

QTEST_MAIN(TestQuestions)
#include "tst_questions.moc"
