// Every control a person can reach tells a screen reader what it is, as the accessibility
// interface reports it.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyleOptionMenuItem>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "support/AccessibleControls.h"
#include "support/Documents.h"
#include "support/Find.h"
#include "support/ProgramWindows.h"
#include "support/RegisterText.h"
#include "support/ToolTesting.h"
#include "ui/common/ProgramFont.h"
#include "ui/main/MenuIconStyle.h"
#include "ui/speech/ChoiceBox.h"
#include "ui/table/CurtableModel.h"

namespace {

// An object without an accessible interface gives the same empty text as one whose text is empty.
// Tests that must tell the two apart query the interface themselves and verify it first.
QString AccessibleText(QObject* object, QAccessible::Text text) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
    return face ? face->text(text) : QString();
}

QString AccessibleName(QObject* object) {
    return AccessibleText(object, QAccessible::Name);
}

// The names of the table's header cells as a screen reader finds them among its children.
struct Headers {
    QStringList columns;
    QStringList rows;
};

// Sorts the table's children by role, not by position, so ordinary cells are passed over and the
// names keep the order in which the interface lists them. The table must have an accessible
// interface, since the pointer is used unchecked.
Headers HeaderNames(QTableView* table) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(table);
    Headers found;
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* child = face->child(i);
        if (child->role() == QAccessible::ColumnHeader) {
            found.columns << child->text(QAccessible::Name);
        } else if (child->role() == QAccessible::RowHeader) {
            found.rows << child->text(QAccessible::Name);
        }
    }
    return found;
}

// Eight values in the register's field order. Only the model differs between entries, so a test
// can tell by the model which entry a row shows.
std::array<QString, 8> EntryOfModel(const QString& model) {
    return {model,      u"Белый"_qs,  u"А123ВС"_qs, u"77"_qs,
            u"2008"_qs, u"Иванов"_qs, u"Иван"_qs,   u"Ул. Мира 1"_qs};
}

// Writes down the text of every menu item it draws, as the eye sees it.
class SeenMenuItems : public QProxyStyle {
public:
    // The element is checked as well as the option, because Qt passes a menu item option for other
    // parts too, such as the empty area of a menu. The item is still drawn by the base style, so
    // recording changes nothing on the screen.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            element == CE_MenuItem && item) {
            seen << item->text;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    // Mutable because a style draws through const methods.
    mutable QStringList seen;
};

}  // namespace

// All tests share the one set of windows that initTestCase builds, and Qt Test runs the slots in
// the order of their declaration, so what one test changes the later ones see. For example,
// statusPanelsHaveNamesAndRoles expects "Записей: 0" and therefore has to stay ahead of
// tableHeadersCarryTitlesAndRecordNumbers, which installs three entries and leaves them there.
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
    void menuShowsTheKeyShiftFirst();
    void tableHeadersCarryTitlesAndRecordNumbers();
    void toolWindowsAreDialogsNamedByCaption_data();
    void toolWindowsAreDialogsNamedByCaption();
    void sortOptionsTellTheirGroup();
    void searchBoxAndFieldTellTheyWorkTogether();
    void disabledWorkButtonsSayWhatEnablesThem_data();
    void disabledWorkButtonsSayWhatEnablesThem();
    void accessKeysAreUnderlinedOnlyWhileAltIsHeld();

private:
    std::unique_ptr<ProgramWindows> windows_;
};

void AccessibilityTest::initTestCase() {
    // As with a screen reader running: the widgets report their changes, so that the
    // interfaces follow them.
    QAccessible::setActive(true);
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

// Works on the tool windows without opening them, as initTestCase shows just the main one. The
// list of missed controls is checked before the count, so that a failure names the controls
// concerned instead of giving two numbers.
void AccessibilityTest::everyReachableControlHasAName() {
    QFETCH(QString, window);
    QFETCH(int, controls);
    QWidget* shown = windows_->Window(window);
    const QStringList missed = UnheardControls(shown);
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join(u"; "_qs)));
    QCOMPARE(static_cast<int>(ReachableControls(shown).size()), controls);
}

// Each of the faults the check looks for is found, and nothing else is.
void AccessibilityTest::aControlWithoutANameIsFound() {
    // Owns the controls below as their parent and deletes them when the test ends.
    QWidget window;
    auto* named = new QPushButton(u"Закрыть"_qs, &window);
    named->setObjectName(u"named"_qs);
    auto* nameless = new QLineEdit(&window);
    nameless->setObjectName(u"nameless"_qs);
    auto* silent = new QComboBox(&window);
    silent->setObjectName(u"silent"_qs);
    // Has a name, so the one thing left to report is that a plain QComboBox does not tell its
    // choice. The TChoiceBox below is set up the same way and must pass.
    silent->setAccessibleName(u"Где искать"_qs);
    auto* spoken = new TChoiceBox(&window);
    spoken->setObjectName(u"spoken"_qs);
    spoken->setAccessibleName(u"Как искать"_qs);
    auto* unexplained = new QPushButton(u"Добавить"_qs, &window);
    unexplained->setObjectName(u"unexplained"_qs);
    // Disabled like the next button, which differs in having a description; the pair shows that it
    // is the description that satisfies the check.
    unexplained->setEnabled(false);
    auto* explained = new QPushButton(u"Изменить"_qs, &window);
    explained->setObjectName(u"explained"_qs);
    explained->setEnabled(false);
    explained->setAccessibleDescription(u"Введите номер записи"_qs);
    // Six controls are walked and three reported, in the order of their creation. The other three
    // (named, spoken, explained) are the accepted counterparts, which shows that the check does
    // not simply report everything.
    QCOMPARE(ReachableControls(&window).size(), 6u);
    QCOMPARE(UnheardControls(&window),
             (QStringList{u"QLineEdit nameless: no name"_qs,
                          u"QComboBox silent: a combo box that does not tell its choice"_qs,
                          u"QPushButton unexplained: disabled without saying why"_qs}));
}

// A field is named by its label (in the Search window after its box, and the box after what
// it does, so that the two never sound alike); a wrong pairing would read the neighbour's
// name.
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
    // The hints stand in toolbar order and the buttons count from 1: hints[0], "Открыть файл",
    // belongs to BitBtn1 and hints[8], "Сортировка", to BitBtn9.
    for (int i = 0; i < hints.size(); ++i) {
        const QString button = u"BitBtn%1"_qs.arg(i + 1);
        QTest::addRow("main window %s", qPrintable(button)) << u"Form1"_qs << button << hints[i];
    }
    QTest::newRow("main window Curtable") << u"Form1"_qs << u"Curtable"_qs << u"Таблица записей"_qs;

    const QStringList labels{u"Модель"_qs,    u"Цвет"_qs,    u"Номер"_qs, u"Регион"_qs,
                             u"Дата т.о."_qs, u"Фамилия"_qs, u"Имя"_qs,   u"Адрес"_qs};
    // A list of its own, because the field's word changes its ending after "Искать по": "Модель"
    // becomes "модели", so the name cannot be put together from labels.
    const QStringList boxes{u"Искать по модели"_qs,    u"Искать по цвету"_qs,
                            u"Искать по номеру"_qs,    u"Искать по региону"_qs,
                            u"Искать по дате т.о."_qs, u"Искать по фамилии"_qs,
                            u"Искать по имени"_qs,     u"Искать по адресу"_qs};
    // Each pass adds four rows for one field. With i = 0, Edit1 must be "Модель" in Add and Edit
    // but "Модель, значение" in Search, where CheckBox1 is "Искать по модели". A new field needs
    // an entry at the same place in both lists.
    for (int i = 0; i < labels.size(); ++i) {
        const QString field = u"Edit%1"_qs.arg(i + 1);
        const QString box = u"CheckBox%1"_qs.arg(i + 1);
        QTest::addRow("Add %s", qPrintable(field)) << u"Form2"_qs << field << labels[i];
        QTest::addRow("Edit %s", qPrintable(field)) << u"Form3"_qs << field << labels[i];
        QTest::addRow("Search %s", qPrintable(field))
            << u"Form4"_qs << field << labels[i] + u", значение"_qs;
        QTest::addRow("Search %s", qPrintable(box)) << u"Form4"_qs << box << boxes[i];
    }
    // Outside the loop because it is the field for the record number, not one of the eight values
    // of an entry.
    QTest::newRow("Edit Edit9") << u"Form3"_qs << u"Edit9"_qs << u"Номер записи"_qs;
}

void AccessibilityTest::namesSayWhatTheControlIs() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    // Looked up as a plain QWidget, since the rows mix tool buttons, the table, line edits and
    // check boxes.
    QWidget* widget = windows_->Window(window)->findChild<QWidget*>(control);
    QVERIFY(widget);
    QCOMPARE(AccessibleName(widget), name);
}

// The whole list is compared, so a button too many or too few fails as well as a wrong key. The
// description puts Shift first: the seventh button tells "Shift+Ctrl+P", while the menu item's
// accelerator in menuItemsHaveNames reads "Ctrl+Shift+P".
void AccessibilityTest::toolbarButtonsTellTheirKeys() {
    const QStringList keys{u"Ctrl+O"_qs,       u"Ctrl+S"_qs, u"Ctrl+A"_qs,
                           u"Ctrl+E"_qs,       u"Ctrl+D"_qs, u"Ctrl+P"_qs,
                           u"Shift+Ctrl+P"_qs, u"F1"_qs,     u"F2"_qs};
    QStringList told;
    for (QToolButton* button : BitBtns(windows_->Form1)) {
        told << AccessibleText(button, QAccessible::Description);
    }
    QCOMPARE(told, keys);
}

// A panel's text stays its name, so that the count and the time are read out; what the
// panel is comes as its description.
void AccessibilityTest::statusPanelsHaveNamesAndRoles_data() {
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("name");  // "*": any text, checked only to be there
    QTest::addColumn<QString>("description");
    QTest::newRow("0 data file") << 0 << u"Файл данных не загружен"_qs
                                 << u"Состояние файла данных"_qs;
    QTest::newRow("1 count") << 1 << u"Записей: 0"_qs << u"Число записей"_qs;
    QTest::newRow("2 never written: nothing to read") << 2 << QString() << QString();
    QTest::newRow("3 clock") << 3 << u"*"_qs << u"Время"_qs;
}

void AccessibilityTest::statusPanelsHaveNamesAndRoles() {
    QFETCH(int, panel);
    QFETCH(QString, name);
    QFETCH(QString, description);
    // The label has to exist even for panel 2, whose name and description are expected to be
    // empty; without the check below, a panel that is not there would pass that row.
    auto* label = StatusBar1(windows_->Form1)->findChild<QLabel*>(u"Panel%1"_qs.arg(panel));
    QVERIFY(label);
    // The time cannot be written into a data row. QTRY_VERIFY keeps trying until the panel has
    // some text, and then the name must be the very text that the window reports for the panel.
    if (name == u"*"_qs) {
        QTRY_VERIFY(!AccessibleName(label).isEmpty());
        QCOMPARE(AccessibleName(label), windows_->Form1.PanelText(panel));
    } else {
        QCOMPARE(AccessibleName(label), name);
    }
    QCOMPARE(AccessibleText(label, QAccessible::Description), description);
}

// An item is named by its caption alone, without the key; the key is its shortcut.
void AccessibilityTest::menuItemsHaveNames() {
    // Walks the accessible tree of the menu bar and the real actions side by side, gathering names
    // and keys in one run over all the menus. Entry n of names and entry n of keys therefore
    // belong to the same item: the fourth pair is "Последние папки" and "Alt+е". An item added to
    // a menu needs an entry at the same place in both lists.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(MainMenu1(windows_->Form1));
    QVERIFY(bar);
    QStringList menus;
    QStringList names;
    QStringList keys;
    for (int m = 0; m < bar->childCount(); ++m) {
        menus << bar->child(m)->text(QAccessible::Name);
        // The interface of the bar gives the name and its action gives the QMenu; both are taken
        // by the same index, so they must list the menus in the same order.
        QMenu* menu = MainMenu1(windows_->Form1)->actions().at(m)->menu();
        QVERIFY(menu);
        QAccessibleInterface* items = QAccessible::queryAccessibleInterface(menu);
        QCOMPARE(items->childCount(), menu->actions().size());
        for (int i = 0; i < items->childCount(); ++i) {
            // A separator reports a role of its own, so this also requires that the menus hold
            // none.
            QCOMPARE(items->child(i)->role(), QAccessible::MenuItem);
            names << items->child(i)->text(QAccessible::Name);
            // This is the shortcut, or for an item without one Alt and the access letter, written
            // as it stands in the caption: "Alt+З" for the first letter of "Загрузить папку на
            // сервер…", but "Alt+п" for a letter inside "Открыть папку…".
            keys << items->child(i)->text(QAccessible::Accelerator);
        }
    }
    QCOMPARE(menus, (QStringList{u"Файл"_qs, u"Учет"_qs, u"Выполнить"_qs, u"Вид"_qs}));
    QCOMPARE(names, (QStringList{u"Открыть"_qs,
                                 u"Сохранить"_qs,
                                 u"Открыть папку…"_qs,
                                 u"Последние папки"_qs,
                                 u"Восстановить из копии…"_qs,
                                 u"Добавить из файла…"_qs,
                                 u"Подключиться к серверу…"_qs,
                                 u"Сохранить копию в папку…"_qs,
                                 u"Загрузить папку на сервер…"_qs,
                                 u"Печать…"_qs,
                                 u"Экспорт в PDF…"_qs,
                                 u"Экспорт…"_qs,
                                 u"Выход"_qs,
                                 u"Добавить"_qs,
                                 u"Изменить"_qs,
                                 u"Удалить"_qs,
                                 u"Показать"_qs,
                                 u"Показать все"_qs,
                                 u"Отменить"_qs,
                                 u"Повторить"_qs,
                                 u"История записи"_qs,
                                 u"поиск"_qs,
                                 u"Сортировка"_qs,
                                 u"Найти"_qs,
                                 u"Сводка…"_qs,
                                 u"Повторы номеров"_qs,
                                 u"Шире столбец"_qs,
                                 u"Уже столбец"_qs,
                                 u"Исходный вид"_qs}));
    // Items without a shortcut are reached by their access key in the open menu.
    QCOMPARE(keys, (QStringList{u"Ctrl+O"_qs,
                                u"Ctrl+S"_qs,
                                u"Alt+п"_qs,
                                u"Alt+е"_qs,
                                u"Alt+к"_qs,
                                u"Alt+ф"_qs,
                                u"Alt+д"_qs,
                                u"Alt+х"_qs,
                                u"Alt+З"_qs,
                                u"Alt+ч"_qs,
                                u"Alt+р"_qs,
                                u"Alt+Э"_qs,
                                u"Ctrl+Q"_qs,
                                u"Ctrl+A"_qs,
                                u"Ctrl+E"_qs,
                                u"Ctrl+D"_qs,
                                u"Ctrl+P"_qs,
                                u"Ctrl+Shift+P"_qs,
                                u"Ctrl+Z"_qs,
                                u"Ctrl+Y"_qs,
                                u"Ctrl+Shift+H"_qs,
                                u"F1"_qs,
                                u"F2"_qs,
                                u"Ctrl+F"_qs,
                                u"Alt+в"_qs,
                                u"Alt+т"_qs,
                                u"Ctrl+Shift+Right"_qs,
                                u"Ctrl+Shift+Left"_qs,
                                u"Alt+И"_qs}));
}

// The name leaves the key out, yet the eye still sees it beside the caption, Shift first.
void AccessibilityTest::menuShowsTheKeyShiftFirst() {
    TMainWindow& main = windows_->Form1;
    auto* seen = new SeenMenuItems;
    // Declared before the menu and so destroyed after it: setStyle does not take ownership, and
    // the menu must not be left with a style that is gone.
    TMenuIconStyle style(seen);  // takes the recorder
    QMenu menu;
    menu.setStyle(&style);
    // These are the program's own actions, so the captions and keys drawn are the real ones; the
    // menu shows them without owning them.
    menu.addActions({Action(main, u"ActionShow"_qs), Action(main, u"ActionShowAll"_qs),
                     Action(main, u"ActionSearch"_qs)});
    // The menu is never shown, so it is given its full size by hand to have room for all three
    // items.
    menu.resize(menu.sizeHint());
    menu.grab();  // paints every item
    // This is the raw text handed to the style: "&" marks the access letter and the tab divides
    // the caption from the key.
    QCOMPARE(seen->seen, (QStringList{u"&Показать\tCtrl+P"_qs, u"Показать &все\tShift+Ctrl+P"_qs,
                                      u"&поиск\tF1"_qs}));
}

// The headers stay hidden; a screen reader names the columns by their titles and the rows
// by the record numbers of column 0, which a search shows with gaps.
void AccessibilityTest::tableHeadersCarryTitlesAndRecordNumbers() {
    TMainWindow& main = windows_->Form1;
    InstallRegister(windows_->document,
                    MakeRegister({EntryOfModel(u"ВАЗ-2107"_qs), EntryOfModel(u"ГАЗ-3110"_qs),
                                  EntryOfModel(u"FORD"_qs)}));
    QStringList titles;
    for (int column = 0; column < TCurtableModel::ColumnCount; ++column) {
        titles << TCurtableModel::Title(column);
    }
    // The ends of the list are checked against fixed words, because the list itself comes from the
    // model and is used below as the expected value; empty titles on both sides would otherwise
    // compare equal.
    QCOMPARE(titles.first(), u"№"_qs);
    QCOMPARE(titles.last(), u"Адрес"_qs);

    // Indices count from 0 and record numbers from 1, so entries 0 and 2 appear as records 1 and
    // 3. The table then has three rows: the title row, whose header name is empty, and the two
    // entries.
    main.ShowRows({0, 2}, QString());
    Headers headers = HeaderNames(Curtable(main));
    QCOMPARE(headers.columns, titles);
    QCOMPARE(headers.rows, (QStringList{QString(), u"1"_qs, u"3"_qs}));

    // The descriptions that the table gives for its columns and rows say the same.
    QAccessibleTableInterface* table =
        QAccessible::queryAccessibleInterface(Curtable(main))->tableInterface();
    QVERIFY(table);
    QStringList columnDescriptions;
    // Runs to the table's own column count, so that comparing with titles also catches a column
    // too many or too few.
    for (int column = 0; column < table->columnCount(); ++column) {
        columnDescriptions << table->columnDescription(column);
    }
    QCOMPARE(columnDescriptions, titles);
    QCOMPARE(table->rowDescription(2), u"3"_qs);

    // Row 0 is still an ordinary row that holds the titles.
    QCOMPARE(table->rowCount(), 3);
    // Cell (0, 1) is the title of column 1; cells (2, 0) and (2, 1) belong to the second entry
    // shown, which is record 3 with the model "FORD".
    QCOMPARE(table->cellAt(0, 1)->text(QAccessible::Name), u"Модель"_qs);
    QCOMPARE(table->cellAt(2, 0)->text(QAccessible::Name), u"3"_qs);
    QCOMPARE(table->cellAt(2, 1)->text(QAccessible::Name), u"FORD"_qs);
    QVERIFY(Curtable(main)->horizontalHeader()->isHidden());
    QVERIFY(Curtable(main)->verticalHeader()->isHidden());

    // A refresh renames the rows.
    main.ShowAllEntries();
    headers = HeaderNames(Curtable(main));
    QCOMPARE(headers.columns, titles);
    QCOMPARE(headers.rows, (QStringList{QString(), u"1"_qs, u"2"_qs, u"3"_qs}));

    // With no entries to show, the title row remains, so one empty row name is left and not an
    // empty list.
    main.ShowRows({}, QString());
    QCOMPARE(HeaderNames(Curtable(main)).rows, QStringList{QString()});
}

// A screen reader announces a dialog by its caption as it opens; a plain widget would be a
// nameless filler to it.
void AccessibilityTest::toolWindowsAreDialogsNamedByCaption_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Add") << u"Form2"_qs << u"Добавить"_qs;
    QTest::newRow("Edit") << u"Form3"_qs << u"Изменить"_qs;
    QTest::newRow("Search") << u"Form4"_qs << u"Поиск"_qs;
    QTest::newRow("Sort") << u"Form5"_qs << u"Сортировка"_qs;
}

void AccessibilityTest::toolWindowsAreDialogsNamedByCaption() {
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QWidget* tool = windows_->Window(window);
    // Asked of the window itself, not of a control in it. The window need not be open for this, as
    // its role and caption do not depend on its being shown.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tool);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Dialog);
    QCOMPARE(face->text(QAccessible::Name), caption);

    // Its controls are still found inside it.
    auto* close = tool->findChild<QPushButton*>(u"Button2"_qs);
    QVERIFY(close);
    QAccessibleInterface* up = QAccessible::queryAccessibleInterface(close);
    // Climbs from the button through the accessible parents until it meets the window. If the
    // chain ends before that, up is null and the check after the loop fails.
    while (up && up->object() != tool) {
        up = up->parent();
    }
    QVERIFY(up);
}

// A radio button's own name says nothing of what the choice is about, so each of the four must
// carry the group's words as its description.
void AccessibilityTest::sortOptionsTellTheirGroup() {
    QWidget* sort = windows_->Window(u"Form5"_qs);
    QStringList groups;
    for (int i = 1; i <= 4; ++i) {
        auto* option = sort->findChild<QRadioButton*>(u"RadioButton%1"_qs.arg(i));
        QVERIFY(option);
        groups << AccessibleText(option, QAccessible::Description);
    }
    QCOMPARE(groups, QStringList(4, u"Сортировать по"_qs));
}

// A box's description names its field and the field's names its box. The first field also
// tells why "Поиск" is missing while no box is checked.
void AccessibilityTest::searchBoxAndFieldTellTheyWorkTogether() {
    QWidget* search = windows_->Window(u"Form4"_qs);
    const QStringList fields{u"Модель"_qs,    u"Цвет"_qs,    u"Номер"_qs, u"Регион"_qs,
                             u"Дата т.о."_qs, u"Фамилия"_qs, u"Имя"_qs,   u"Адрес"_qs};
    // The words as they follow "Искать по", in the same order as fields.
    const QStringList boxes{u"модели"_qs,    u"цвету"_qs,   u"номеру"_qs, u"региону"_qs,
                            u"дате т.о."_qs, u"фамилии"_qs, u"имени"_qs,  u"адресу"_qs};
    QStringList told;
    QStringList expected;
    // Each pass adds the box first and then its field, to told and expected alike. The texts quote
    // the accessible names that namesSayWhatTheControlIs checks, such as "Модель, значение" and
    // "Искать по модели", so renaming a control means changing the expected texts in both tests.
    for (int i = 1; i <= 8; ++i) {
        auto* box = search->findChild<QCheckBox*>(u"CheckBox%1"_qs.arg(i));
        auto* field = search->findChild<QLineEdit*>(u"Edit%1"_qs.arg(i));
        QVERIFY(box && field);
        told << AccessibleText(box, QAccessible::Description)
             << AccessibleText(field, QAccessible::Description);
        expected << u"Искать по значению из поля «%1, значение»"_qs.arg(fields[i - 1])
                 << u"Искомое значение; учитывается, когда отмечен флажок «Искать по %1»"_qs.arg(
                        boxes[i - 1]);
    }
    // Index 1 is the field of the first pass, Edit1. The addition holds while no box is checked,
    // so no earlier test may leave one checked.
    expected[1] += u". Кнопка «Поиск» недоступна: отметьте хотя бы одно поле"_qs;
    QCOMPARE(told, expected);
}

// A disabled work button says what makes it available, to the eye as a tooltip and to a
// screen reader as its description, and so does the control where the window starts, since
// Tab passes the button; once the button can be pressed, the hint is gone.
void AccessibilityTest::disabledWorkButtonsSayWhatEnablesThem_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("first");     // the control that tells it too; empty: none
    QTest::addColumn<QString>("ownWords");  // what that control tells besides
    QTest::newRow("Add") << u"Form2"_qs << u"Заполните все поля"_qs << u"Edit1"_qs << QString();
    QTest::newRow("Edit") << u"Form3"_qs << u"Введите номер записи и измените значение"_qs
                          << u"Edit9"_qs << QString();
    // The own words are what searchBoxAndFieldTellTheyWorkTogether expects of Edit1 before its
    // addition. They carry no closing full stop, because the test joins them to the hint with ".
    // ".
    QTest::newRow("Search") << u"Form4"_qs << u"Отметьте хотя бы одно поле"_qs << u"Edit1"_qs
                            << u"Искомое значение; учитывается, когда отмечен флажок «Искать по "
                               u"модели»"_qs;
    QTest::newRow("Sort") << u"Form5"_qs << u"Выберите, по чему сортировать"_qs << u"Button2"_qs
                          << u"Стрелка вверх ведет к вариантам сортировки, стрелки переходят "
                             u"между ними, пробел выбирает"_qs;
}

void AccessibilityTest::disabledWorkButtonsSayWhatEnablesThem() {
    QFETCH(QString, window);
    QFETCH(QString, hint);
    QFETCH(QString, first);
    QFETCH(QString, ownWords);
    QWidget* tool = windows_->Window(window);
    auto* button = tool->findChild<QPushButton*>(u"Button1"_qs);
    auto* firstControl = tool->findChild<QWidget*>(first);
    QVERIFY(button && firstControl);
    // The hint is put after a colon in lower case. In the Search window "Отметьте хотя бы одно
    // поле" gives "Кнопка «Поиск» недоступна: отметьте хотя бы одно поле". toLower changes the
    // whole hint, which fits because just the first letter of each is a capital.
    const QString told = u"Кнопка «%1» недоступна: %2"_qs.arg(button->text(), hint.toLower());

    QVERIFY(!button->isEnabled());
    QCOMPARE(button->toolTip(), hint);
    QCOMPARE(AccessibleText(button, QAccessible::Description), hint);
    QCOMPARE(AccessibleText(firstControl, QAccessible::Description),
             ownWords.isEmpty() ? told : ownWords + u". "_qs + told);

    // Enabled directly, without filling in fields or choosing an option, so the hint has to follow
    // the state of the button itself. The first control must fall back to its own words, or to
    // nothing where it has none.
    button->setEnabled(true);
    QCOMPARE(button->toolTip(), QString());
    QCOMPARE(AccessibleText(button, QAccessible::Description), QString());
    QCOMPARE(AccessibleText(firstControl, QAccessible::Description), ownWords);

    // Shows that the hint comes back after it was taken away, and leaves the shared window as the
    // test found it.
    button->setEnabled(false);
    QCOMPARE(AccessibleText(button, QAccessible::Description), hint);
}

// The underlines of the access keys show only while Alt is held; otherwise the menus look
// as they always have.
void AccessibilityTest::accessKeysAreUnderlinedOnlyWhileAltIsHeld() {
    QMenuBar* bar = MainMenu1(windows_->Form1);
    QMenu* menu = Menu(windows_->Form1, u"N1"_qs);
    // Asks the style that the widget really uses whether it would underline access keys; the
    // painted picture is not examined.
    const auto underlined = [&](const QWidget* widget) {
        return widget->style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, widget) != 0;
    };
    QVERIFY(!underlined(bar) && !underlined(menu));
    // The key goes to the main window, yet both the bar and a menu that is not open must answer to
    // it.
    QTest::keyPress(&windows_->Form1, Qt::Key_Alt, Qt::AltModifier);
    QVERIFY(underlined(bar) && underlined(menu));
    QTest::keyRelease(&windows_->Form1, Qt::Key_Alt);
    QVERIFY(!underlined(bar) && !underlined(menu));
    QTest::keyClick(bar, Qt::Key_Escape);  // out of the menu bar that Alt led into

    // The second round leaves Alt without a release, as happens when the user switches to another
    // program with Alt+Tab.
    QTest::keyPress(&windows_->Form1, Qt::Key_Alt, Qt::AltModifier);
    QVERIFY(underlined(bar));
    QEvent deactivated(QEvent::ApplicationDeactivate);
    // Sent straight to the application object, so the test does not depend on the desktop really
    // moving the focus. sendEvent returns after the event has been handled, so the result can be
    // checked at once.
    QApplication::sendEvent(qApp, &deactivated);
    QVERIFY(!underlined(bar));  // a release the program never sees
    // Alt may have led into the menu bar again, so Escape leaves it as in the first round.
    QTest::keyClick(bar, Qt::Key_Escape);
}

// Provides main with a QApplication, which widgets need. The moc file included after it holds the
// meta-object of the test class, which is required here because Q_OBJECT stands in a source file
// and not in a header.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
