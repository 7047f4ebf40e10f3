// Every control a person can reach tells a screen reader what it is, as the accessibility
// interface reports it.
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "support/ProgramWindows.h"
#include "ui/ProgramFont.h"

namespace {

QString AccessibleText(QObject* object, QAccessible::Text text) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(text) : QString();
}

QString AccessibleName(QObject* object) {
    return AccessibleText(object, QAccessible::Name);
}

// The controls of the window that can take the focus, and those of them without a name.
struct Reachable {
    int count = 0;
    QStringList nameless;  // class and object name of each
};

Reachable ReachableControls(QWidget* window) {
    Reachable found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(window)) {
            continue;
        }
        ++found.count;
        if (AccessibleName(w).isEmpty()) {
            found.nameless << QString::fromLatin1(w->metaObject()->className()) + u' ' +
                                  w->objectName();
        }
    }
    return found;
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { windows_.reset(); }

    void everyReachableControlHasAName_data();
    void everyReachableControlHasAName();
    void aControlWithoutANameIsFound();
    void namesSayWhatTheControlIs_data();
    void namesSayWhatTheControlIs();
    void toolbarButtonsTellTheirKeys();
    void statusPanelsHaveNamesAndRoles_data();
    void statusPanelsHaveNamesAndRoles();
    void menuItemsHaveNames();

private:
    std::unique_ptr<ProgramWindows> windows_;
};

void AccessibilityTest::initTestCase() {
    UseProgramFont();
    windows_ = std::make_unique<ProgramWindows>();
    windows_->Form1.ShowCentred();
    QVERIFY(QTest::qWaitForWindowExposed(&windows_->Form1));
}

void AccessibilityTest::everyReachableControlHasAName_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("controls");  // so that the walk cannot pass by finding nothing
    QTest::newRow("main window: nine buttons and the table") << u"Form1"_qs << 10;
    QTest::newRow("Add: eight fields, two buttons") << u"Form2"_qs << 10;
    QTest::newRow("Edit: the number, eight fields, two buttons") << u"Form3"_qs << 11;
    QTest::newRow("Search: eight fields, eight boxes, two buttons") << u"Form4"_qs << 18;
    QTest::newRow("Sort: four options, two buttons") << u"Form5"_qs << 6;
}

void AccessibilityTest::everyReachableControlHasAName() {
    QFETCH(QString, window);
    QFETCH(int, controls);
    const Reachable found = ReachableControls(windows_->Window(window));
    QVERIFY2(found.nameless.isEmpty(),
             qPrintable(u"Reachable controls without an accessible name: "_qs +
                        found.nameless.join(u", "_qs)));
    QCOMPARE(found.count, controls);
}

void AccessibilityTest::aControlWithoutANameIsFound() {
    QWidget window;
    auto* named = new QPushButton(u"Закрыть"_qs, &window);
    named->setObjectName(u"named"_qs);
    auto* nameless = new QLineEdit(&window);
    nameless->setObjectName(u"nameless"_qs);
    const Reachable found = ReachableControls(&window);
    QCOMPARE(found.count, 2);
    QCOMPARE(found.nameless, QStringList{u"QLineEdit nameless"_qs});
}

// A field is named by its label (or, in the Search window, by its box); a wrong pairing
// would read the neighbour's name.
void AccessibilityTest::namesSayWhatTheControlIs_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    const QStringList hints{u"Открыть файл"_qs,
                            u"Сохранить файл"_qs,
                            u"Добавить запись"_qs,
                            u"Изменить запись"_qs,
                            u"Удалить запись"_qs,
                            u"Вывести запись на экран"_qs,
                            u"Вывести все записи на экран"_qs,
                            u"Поиск"_qs,
                            u"Сортировка"_qs};
    for (int i = 0; i < hints.size(); ++i) {
        const QString button = u"BitBtn%1"_qs.arg(i + 1);
        QTest::addRow("main window %s", qPrintable(button)) << u"Form1"_qs << button << hints[i];
    }
    QTest::newRow("main window Curtable") << u"Form1"_qs << u"Curtable"_qs << u"Таблица записей"_qs;

    const QStringList labels{u"Модель"_qs,    u"Цвет"_qs,    u"Номер"_qs, u"Регион"_qs,
                             u"Дата т.о."_qs, u"Фамилия"_qs, u"Имя"_qs,   u"Адрес"_qs};
    const QStringList boxes{u"Модель"_qs,    u"Цвет"_qs,    u"Номер"_qs, u"регион"_qs,
                            u"Дата т.о."_qs, u"Фамилия"_qs, u"Имя"_qs,   u"Адрес"_qs};
    for (int i = 0; i < labels.size(); ++i) {
        const QString field = u"Edit%1"_qs.arg(i + 1);
        QTest::addRow("Add %s", qPrintable(field)) << u"Form2"_qs << field << labels[i];
        QTest::addRow("Edit %s", qPrintable(field)) << u"Form3"_qs << field << labels[i];
        QTest::addRow("Search %s", qPrintable(field)) << u"Form4"_qs << field << boxes[i];
    }
    QTest::newRow("Edit Edit9") << u"Form3"_qs << u"Edit9"_qs << u"Номер записи"_qs;
}

void AccessibilityTest::namesSayWhatTheControlIs() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QWidget* widget = windows_->Window(window)->findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(AccessibleName(widget), name);
}

void AccessibilityTest::toolbarButtonsTellTheirKeys() {
    const QStringList keys{u"Ctrl+O"_qs,       u"Ctrl+S"_qs, u"Ctrl+A"_qs,
                           u"Ctrl+E"_qs,       u"Ctrl+D"_qs, u"Ctrl+P"_qs,
                           u"Shift+Ctrl+P"_qs, u"F1"_qs,     u"F2"_qs};
    QStringList told;
    for (QToolButton* button : windows_->Form1.BitBtns) {
        told << AccessibleText(button, QAccessible::Description);
    }
    QCOMPARE(told, keys);
}

// A panel's text stays its name, so that the count and the time are read out; what the
// panel is comes as its description.
void AccessibilityTest::statusPanelsHaveNamesAndRoles_data() {
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("name");  // empty: any text, checked only to be there
    QTest::addColumn<QString>("description");
    QTest::newRow("0 data file") << 0 << u"Файл данных не загружен"_qs
                                 << u"Состояние файла данных"_qs;
    QTest::newRow("1 count") << 1 << u"Записей: 0"_qs << u"Число записей"_qs;
    QTest::newRow("2 never written") << 2 << u"Пустая панель"_qs << QString();
    QTest::newRow("3 clock") << 3 << QString() << u"Время"_qs;
}

void AccessibilityTest::statusPanelsHaveNamesAndRoles() {
    QFETCH(int, panel);
    QFETCH(QString, name);
    QFETCH(QString, description);
    auto* label = windows_->Form1.StatusBar1->findChild<QLabel*>(u"Panel%1"_qs.arg(panel));
    QVERIFY(label);
    if (name.isEmpty()) {
        QTRY_VERIFY(!AccessibleName(label).isEmpty());
        QCOMPARE(AccessibleName(label), windows_->Form1.PanelText(panel));
    } else {
        QCOMPARE(AccessibleName(label), name);
    }
    QCOMPARE(AccessibleText(label, QAccessible::Description), description);
}

void AccessibilityTest::menuItemsHaveNames() {
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(windows_->Form1.MainMenu1);
    QVERIFY(bar);
    QStringList menus;
    QStringList nameless;
    for (int m = 0; m < bar->childCount(); ++m) {
        menus << bar->child(m)->text(QAccessible::Name);
        QMenu* menu = windows_->Form1.MainMenu1->actions().at(m)->menu();
        QVERIFY(menu);
        QAccessibleInterface* items = QAccessible::queryAccessibleInterface(menu);
        QCOMPARE(items->childCount(), menu->actions().size());
        for (int i = 0; i < items->childCount(); ++i) {
            if (items->child(i)->text(QAccessible::Name).isEmpty()) {
                nameless << menus.last() + u'/' + QString::number(i);
            }
        }
    }
    QCOMPARE(menus, (QStringList{u"Файл"_qs, u"Учет"_qs, u"Выполнить"_qs}));
    QVERIFY2(nameless.isEmpty(),
             qPrintable(u"Menu items without a name: "_qs + nameless.join(u", "_qs)));
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
