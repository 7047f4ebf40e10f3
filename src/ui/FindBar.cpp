/*
 * Filters the main table by a typed text, a field and a way of comparing, and shows how many
 * entries match. A change in the text or in either list calls Filter, which answers simple cases
 * at once and hands the others to runner_. Its result comes back through ShowFound, which updates
 * the model and then the count. Paths that set the table's contents directly stop the runner
 * first, so that an older find cannot replace what they show.
 */
#include "ui/FindBar.h"

#include <QAccessible>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <optional>
#include <utility>

#include "registry/AutoArray.h"
#include "registry/FindQuery.h"
#include "ui/Cp1251.h"
#include "ui/CurtableModel.h"

namespace {

constexpr int kBarHeight = 26;
constexpr int kTextWidth = 190;

const QString kTextLabel = QStringLiteral("Найти:");
const QString kTextName = QStringLiteral("Текст для поиска");
const QString kWhereName = QStringLiteral("Где искать");
const QString kHowName = QStringLiteral("Как искать");
const QString kAllFields = QStringLiteral("Во всех полях");
const QString kCloseHint = QStringLiteral("Закрыть поиск (Esc)");
const QString kFoundPrefix = QStringLiteral("Найдено: ");
const QString kResultPrefix = QStringLiteral("Результат поиска: ");
const QString kAnyField = QStringLiteral("любое поле");

struct THowChoice {
    TFindHow how;
    QString caption;
    QString phrase;  // as the one-line description says it
};

// The how_ list is filled in this order and its current index is used to look up here again, so
// the list and the array must not be reordered separately.
const THowChoice kHowChoices[] = {
    {TFindHow::Contains, QStringLiteral("Содержит"), QStringLiteral("содержит")},
    {TFindHow::StartsWith, QStringLiteral("Начинается с"), QStringLiteral("начинается с")},
    {TFindHow::Equals, QStringLiteral("Совпадает"), QStringLiteral("совпадает с")},
};

// Entry 0 of the where_ list, or no entry at all (-1), means all fields. The others are one higher
// than their field: entry 3 becomes the TField with value 2.
std::optional<TField> FieldOfChoice(int choice) {
    return choice <= 0 ? std::nullopt : std::optional<TField>(static_cast<TField>(choice - 1));
}

}  // namespace

TFindBar::TFindBar(QTableView& table, TCurtableModel& model,
                   const std::unique_ptr<Torvel>& registry, TFindRunner::TFailure fail)
    : QFrame(table.parentWidget()), table_(table), model_(model), registry_(registry) {
    setObjectName(QStringLiteral("FindBar"));
    setFrameStyle(QFrame::NoFrame);
    // The window's area takes this height from the table's bottom while the bar is shown.
    setFixedHeight(kBarHeight);
    runner_ =
        new TFindRunner([this](std::vector<std::int32_t> found) { ShowFound(std::move(found)); },
                        std::move(fail), this);

    auto* label = new QLabel(kTextLabel, this);
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("FindText"));
    text_->setAccessibleName(kTextName);
    text_->setFixedWidth(kTextWidth);
    text_->setClearButtonEnabled(true);
    label->setBuddy(text_);

    where_ = new QComboBox(this);
    where_->setObjectName(QStringLiteral("FindField"));
    where_->setAccessibleName(kWhereName);
    where_->addItem(kAllFields);
    // Titles follow in column order after "all fields", starting at Model. FieldOfChoice relies on
    // this order matching the values of TField.
    for (int column = TCurtableModel::Model; column < TCurtableModel::ColumnCount; ++column) {
        where_->addItem(TCurtableModel::Title(column));
    }

    how_ = new QComboBox(this);
    how_->setObjectName(QStringLiteral("FindHow"));
    how_->setAccessibleName(kHowName);
    for (const THowChoice& choice : kHowChoices) {
        how_->addItem(choice.caption);
    }

    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("FindCount"));

    closeButton_ = new QToolButton(this);
    closeButton_->setObjectName(QStringLiteral("FindClose"));
    closeButton_->setIcon(QIcon(QStringLiteral(":/icons/close.svg")));
    closeButton_->setToolTip(kCloseHint);
    closeButton_->setAccessibleName(kCloseHint);
    closeButton_->setAutoRaise(true);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 2, 2);
    row->setSpacing(6);
    row->addWidget(label);
    row->addWidget(text_);
    row->addWidget(where_);
    row->addWidget(how_);
    row->addWidget(count_, 1);
    row->addWidget(closeButton_);

    QWidget::setTabOrder(&table_, text_);
    QWidget::setTabOrder(text_, where_);
    QWidget::setTabOrder(where_, how_);
    QWidget::setTabOrder(how_, closeButton_);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Limits Esc to the time when the focus is inside the bar, so that the key keeps its other
    // uses in the window.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &TFindBar::Close);
    connect(closeButton_, &QToolButton::clicked, this, &TFindBar::Close);
    // Connected after the lists are filled: the first addItem changes a box's current index and
    // would otherwise call Filter while the bar is still being built.
    connect(text_, &QLineEdit::textChanged, this, &TFindBar::Filter);
    connect(where_, &QComboBox::currentIndexChanged, this, &TFindBar::Filter);
    connect(how_, &QComboBox::currentIndexChanged, this, &TFindBar::Filter);
    hide();
}

void TFindBar::Open() {
    // Opening an open bar does not filter again; it just returns the focus to the field and
    // selects its text, so that typing replaces it.
    if (!open_) {
        open_ = true;
        show();
        Filter();
    }
    text_->setFocus(Qt::ShortcutFocusReason);
    text_->selectAll();
}

void TFindBar::Close() {
    if (!open_) {
        return;
    }
    open_ = false;
    // Stopped before the model shows all entries, or a late result could filter the table again
    // with the bar closed. The typed text is kept and is used by the next Open.
    runner_->Stop();
    // Asked before hide(), because hiding a widget moves the focus out of it. The table gets the
    // focus only if the bar had it, so closing does not take it from another control.
    const bool hadFocus = isAncestorOf(focusWidget()) || hasFocus();
    hide();
    model_.ShowAllEntries();
    if (hadFocus) {
        table_.setFocus(Qt::OtherFocusReason);
    }
}

void TFindBar::Hold() {
    runner_->Stop();
}

void TFindBar::ShowKept(std::vector<std::int32_t> entries) {
    runner_->Stop();
    ShowFound(std::move(entries));
}

// A find under way may have read entries from before the change, so it is dropped before the new
// one starts.
void TFindBar::FindAgain() {
    runner_->Stop();
    Filter();
}

void TFindBar::Filter() {
    // With no register open there is nothing to search, and the table and the count stay as they
    // are.
    if (!registry_) {
        return;
    }
    const std::optional<std::string> typed = ToCp1251(text_->text());
    if (!typed) {  // a character the register cannot hold: no entry has it
        runner_->Stop();
        ShowFound({});
        return;
    }
    // A box without a current entry reports -1; max turns that into the first choice, "contains",
    // instead of reading before the array.
    TFindQuery query(*typed, FieldOfChoice(where_->currentIndex()),
                     kHowChoices[std::max(how_->currentIndex(), 0)].how);
    // An empty query asks for no filter rather than for no matches, so the count is that of the
    // whole register.
    if (query.Empty()) {
        runner_->Stop();
        model_.ShowAllEntries();
        ShowCount(registry_->Count());
        return;
    }
    runner_->Start(*registry_, std::move(query));
}

void TFindBar::ShowFound(std::vector<std::int32_t> found) {
    // The size is read before the vector is moved into the model, since its contents are not
    // defined afterwards.
    const auto count = static_cast<std::int32_t>(found.size());
    model_.ShowEntries(std::move(found));
    ShowCount(count);
}

// The label's text is its name, so a screen reader hears the new count when it changes.
void TFindBar::ShowCount(std::int32_t count) {
    count_->setText(kFoundPrefix + QString::number(count));
    QAccessibleEvent changed(count_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

// Built from what the controls hold now. With "abc" typed and both lists on their first entry it
// reads "Результат поиска: любое поле содержит abc". Trimming affects this line alone; Filter
// searches for the text as typed.
QString TFindBar::Description() const {
    const QString typed = text_->text().trimmed();
    if (typed.isEmpty()) {
        return kResultPrefix + QStringLiteral("все записи");
    }
    const int choice = where_->currentIndex();
    const QString where = choice <= 0 ? kAnyField : where_->currentText();
    return kResultPrefix + where + u' ' + kHowChoices[std::max(how_->currentIndex(), 0)].phrase +
           u' ' + typed;
}
