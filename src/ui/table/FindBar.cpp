/*
 * Filters the main table by what is typed in a bar, by the field to search and by the way to
 * compare. A change of any of the three leads to Filter, which either answers at once or starts
 * the runner; the runner's result comes back through ShowFound, which fills the table and the
 * count. How much of the outcome is to be spoken is remembered from the request until its result
 * arrives. Speech waits on a timer that each new request stops, so quick typing is not read out
 * step by step.
 */
#include "ui/table/FindBar.h"

#include <QAccessible>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <optional>
#include <utility>

#include "document/RegisterDocument.h"
#include "registry/AutoArray.h"
#include "registry/FindQuery.h"
#include "ui/common/Cp1251.h"
#include "ui/speech/Announcer.h"
#include "ui/speech/ChoiceBox.h"
#include "ui/speech/Confirmations.h"
#include "ui/table/CurtableModel.h"

namespace {

constexpr int kBarHeight = 26;
constexpr int kTextWidth = 190;
// The count is spoken once the keys have paused this long, not between the letters.
constexpr int kTypingPauseMs = 500;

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

// The position in this table is also the position in the list of ways, and Filter and Description
// look the choice up by it. Reordering one without the other would run a different comparison from
// the one shown.
const THowChoice kHowChoices[] = {
    {TFindHow::Contains, QStringLiteral("Содержит"), QStringLiteral("содержит")},
    {TFindHow::StartsWith, QStringLiteral("Начинается с"), QStringLiteral("начинается с")},
    {TFindHow::Equals, QStringLiteral("Совпадает"), QStringLiteral("совпадает с")},
    {TFindHow::Before, QStringLiteral("Раньше"), QStringLiteral("раньше")},
    {TFindHow::NotAfter, QStringLiteral("Не позже"), QStringLiteral("не позже")},
};
// The first three take any field; the years' two are offered for the year of inspection.
constexpr int kTextWays = 3;
// Must not exceed the number of rows in kHowChoices, since OfferWays reads the table up to this
// count.
constexpr int kAllWays = 5;
constexpr int kYearChoice = static_cast<int>(TField::Tex) + 1;

// Choice 0 means all fields and gives no field, as does -1, the index of a list with nothing
// chosen. Choice 3 gives field 2.
std::optional<TField> FieldOfChoice(int choice) {
    return choice <= 0 ? std::nullopt : std::optional<TField>(static_cast<TField>(choice - 1));
}

}  // namespace

TFindBar::TFindBar(QTableView& table, TCurtableModel& model, const TRegisterDocument& document,
                   TFindRunner::TFailure fail, TAnnouncer& announcer)
    : QFrame(table.parentWidget()),
      table_(table),
      model_(model),
      document_(document),
      registry_(document.RegisterPointer()),
      announcer_(announcer) {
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

    where_ = new TChoiceBox(this);
    where_->setObjectName(QStringLiteral("FindField"));
    where_->setAccessibleName(kWhereName);
    // Taking position 0 for all fields puts each table column at the position equal to its own
    // number, which FieldOfChoice relies on.
    where_->addItem(kAllFields);
    for (int column = TCurtableModel::Model; column < TCurtableModel::ColumnCount; ++column) {
        where_->addItem(TCurtableModel::Title(column));
    }

    how_ = new TChoiceBox(this);
    how_->setObjectName(QStringLiteral("FindHow"));
    how_->setAccessibleName(kHowName);
    how_->setAccessibleDescription(
        QStringLiteral("Для поля «Дата т.о.» также «Раньше» и «Не позже» введённого года"));
    // The list opens on all fields, so the two ways for years are left out until OfferWays adds
    // them.
    for (int way = 0; way < kTextWays; ++way) {
        how_->addItem(kHowChoices[way].caption);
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
    // The count takes the spare width, which keeps the close button at the right end.
    row->addWidget(count_, 1);
    row->addWidget(closeButton_);

    QWidget::setTabOrder(&table_, text_);
    QWidget::setTabOrder(text_, where_);
    QWidget::setTabOrder(where_, how_);
    QWidget::setTabOrder(how_, closeButton_);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape closes the bar only while the focus is in it or in one of its children.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &TFindBar::CloseByUser);
    connect(closeButton_, &QToolButton::clicked, this, &TFindBar::CloseByUser);
    // Connected after the lists are filled: adding the first item moves the current index from -1
    // to 0, and that signal would run Filter before the timer exists.
    const auto changed = [this] { Filter(TSpoken::Everything); };
    connect(text_, &QLineEdit::textChanged, this, changed);
    // A new field goes through OfferWays, not straight to Filter, because the list of ways has to
    // fit the field before the query is built.
    connect(where_, &QComboBox::currentIndexChanged, this, &TFindBar::OfferWays);
    connect(how_, &QComboBox::currentIndexChanged, this, changed);
    typingPause_ = new QTimer(this);
    typingPause_->setSingleShot(true);
    typingPause_->setInterval(kTypingPauseMs);
    connect(typingPause_, &QTimer::timeout, this, [this] { announcer_.Announce(toSpeak_); });
    hide();
}

// Close leaves the text and choices alone, so opening again runs the last query once more. If the
// bar is already open, the text is just focused and selected, ready to be typed over.
void TFindBar::Open() {
    if (!open_) {
        open_ = true;
        show();
        Filter(TSpoken::Found);
    }
    text_->setFocus(Qt::ShortcutFocusReason);
    text_->selectAll();
}

void TFindBar::Close() {
    if (!open_) {
        return;
    }
    open_ = false;
    runner_->Stop();
    typingPause_->stop();
    // Looked up before hide(), which takes the focus out of the bar.
    const bool hadFocus = isAncestorOf(focusWidget()) || hasFocus();
    hide();
    model_.ShowAllEntries();
    if (hadFocus) {
        table_.setFocus(Qt::OtherFocusReason);
    }
}

// Stops the search and any waiting speech but leaves the table and the bar as they are. Nothing
// restarts by itself; FindAgain runs the query again.
void TFindBar::Hold() {
    runner_->Stop();
    typingPause_->stop();
}

// Shows the given entries without running the query, though the typed text stays in the bar.
void TFindBar::ShowKept(std::vector<std::int32_t> entries) {
    runner_->Stop();
    typingPause_->stop();
    spokenResult_ = TSpoken::Nothing;  // the command that keeps them says what it did
    ShowFound(std::move(entries));
}

// Runs the current text and choices again without speaking the result.
void TFindBar::FindAgain() {
    runner_->Stop();
    Filter(TSpoken::Nothing);
}

// Changing the ways offered may change the current way, which filters anew by itself.
void TFindBar::OfferWays() {
    const int ways = where_->currentIndex() == kYearChoice ? kAllWays : kTextWays;
    if (how_->count() == ways) {
        Filter(TSpoken::Everything);
        return;
    }
    // Read before items are removed, since removing the current one moves the index. Leaving the
    // year field with way 4 chosen cuts the list to 3, and as 4 is out of range the first way is
    // taken; way 1 would stay.
    const int current = how_->currentIndex();
    // With the list's signals blocked, the edits below do not filter one by one; the single call
    // at the end does it with the final way.
    const QSignalBlocker quiet(how_);
    // Items come off the end, so those left keep their positions in kHowChoices.
    while (how_->count() > ways) {
        how_->removeItem(how_->count() - 1);
    }
    for (int way = how_->count(); way < ways; ++way) {
        how_->addItem(kHowChoices[way].caption);
    }
    how_->setCurrentIndex(current < ways ? current : 0);
    Filter(TSpoken::Everything);
}

void TFindBar::CloseByUser() {
    if (open_) {
        Close();
        // Spoken at once and after Close, which stops the timer for delayed speech.
        announcer_.Announce(Confirmations::ShownAll(registry_ ? registry_->Count() : 0));
    }
}

void TFindBar::Filter(TSpoken spoken) {
    if (!registry_) {
        return;
    }
    typingPause_->stop();
    // Kept in a member because the runner's callback brings back only the entries.
    spokenResult_ = spoken;
    const std::optional<std::string> typed = ToCp1251(text_->text());
    if (!typed) {  // a character the register cannot hold: no entry has it
        runner_->Stop();
        ShowFound({});
        return;
    }
    // An index of -1, from a list with nothing chosen, is taken as the first way.
    TFindQuery query(*typed, FieldOfChoice(where_->currentIndex()),
                     kHowChoices[std::max(how_->currentIndex(), 0)].how);
    if (query.Empty()) {
        runner_->Stop();
        model_.ShowAllEntries();
        ShowCount(registry_->Count());
        // An empty query is announced only when the user changed something; opening the bar with
        // no text stays silent.
        if (spoken == TSpoken::Everything) {
            SpeakAfterPause(Confirmations::ShownAll(registry_->Count()));
        }
        return;
    }
    // The table keeps its present rows until the result reaches ShowFound. The document's read
    // lease goes to the runner together with the registry it is to read.
    runner_->Start(*registry_, std::move(query), document_.ReadLease());
}

void TFindBar::ShowFound(std::vector<std::int32_t> found) {
    // Counted before the list is moved into the model.
    const auto count = static_cast<std::int32_t>(found.size());
    model_.ShowEntries(std::move(found));
    ShowCount(count);
    if (spokenResult_ != TSpoken::Nothing) {
        SpeakAfterPause(count > 0 ? Confirmations::Found(count) : Confirmations::NothingFound());
    }
}

void TFindBar::SpeakAfterPause(const QString& text) {
    toSpeak_ = text;
    // Starting a running timer begins the pause anew, so only the latest text is spoken. If
    // results come at once for letters typed at 0, 200 and 400 ms, one count is heard, at about
    // 900 ms.
    typingPause_->start();
}

// The label's text is its name, so a screen reader hears the new count when it changes.
void TFindBar::ShowCount(std::int32_t count) {
    count_->setText(kFoundPrefix + QString::number(count));
    // Sent after the text is set, so a reader that asks for the name gets the new count.
    QAccessibleEvent changed(count_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

// Text of blanks alone counts as no search. With "ваз" typed and the first choice in both lists,
// the line is "Результат поиска: любое поле содержит ваз".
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
