#include "ui/tools/SortWindow.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "document/RegisterDocument.h"
#include "files/RegisterStore.h"
#include "registry/SortKey.h"
#include "ui/dialogs/ProgressBox.h"
#include "ui/tools/Controls.h"

namespace {

const QString kSorting = QStringLiteral("Сортировка данных…");
const QString kOptionsHint = QStringLiteral(
    "Стрелка вверх ведет к вариантам сортировки, стрелки переходят между ними, пробел выбирает");

// An option that answers a click anywhere in its bounds, not only on its mark and caption.
class TOption : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

QRadioButton* MakeOption(QWidget* window, int number, const QString& caption, QRect place) {
    auto* option = new TOption(caption, window);
    option->setObjectName(QStringLiteral("RadioButton%1").arg(number));
    option->setGeometry(place);
    // Like a classic option group, an option is a tab stop only while it is checked.
    option->setFocusPolicy(Qt::ClickFocus);
    return option;
}

}  // namespace

TSortWindow::TSortWindow(TRegisterDocument& document, TMainLink& main, TDialogs& dialogs)
    : TToolWindow(document, main, dialogs, QStringLiteral("Сортировка"), {204, 157}) {
    setObjectName(QStringLiteral("Form5"));
    QGroupBox* keyGroup = MakeGroup(this, QStringLiteral("RadioGroup1"),
                                    QStringLiteral("Сортировать по"), {5, 8, 193, 113});

    // The options belong to the window and lie over the group's frame.
    static constexpr std::array<QRect, 4> kPlaces{
        {{40, 32, 113, 17}, {40, 55, 113, 17}, {40, 78, 113, 17}, {40, 100, 129, 17}}};
    static_assert(kPlaces.size() == std::tuple_size_v<decltype(options_)>);
    for (std::size_t i = 0; i < options_.size(); ++i) {
        options_[i] = MakeOption(this, static_cast<int>(i + 1),
                                 QString::fromUtf8(SortKeys()[i].caption), kPlaces[i]);
    }
    optionGroup_ = new QButtonGroup(this);
    for (QRadioButton* option : options_) {
        optionGroup_->addButton(option);
        // The options lie over the group's frame but are not its children, so a screen
        // reader would not tell which choice they belong to.
        option->setAccessibleDescription(keyGroup->title());
    }

    MakeButtonBox({.place = {5, 123, 193, 32},
                   .buttonWidth = 77,
                   .workButtonLeft = 4,
                   .closeButtonLeft = 112,
                   .workButtonCaption = QStringLiteral("Сортировать"),
                   .closeButtonCaption = QStringLiteral("Отмена")});

    // Tab passes the options while none is checked; the Up key leads from the buttons to
    // them, so that a sort can be chosen without a mouse.
    for (QPushButton* button : {WorkButton(), CloseButton()}) {
        button->installEventFilter(this);
    }
    CloseButton()->setAccessibleDescription(kOptionsHint);
    ExplainWorkButton(QStringLiteral("Выберите, по чему сортировать"), CloseButton());

    SetTabChain({options_[0], options_[1], options_[2], options_[3], WorkButton(), CloseButton()});

    ConnectHandler(optionGroup_, &QButtonGroup::buttonToggled, &TSortWindow::KeyChosen);
    ConnectHandler(WorkButton(), &QPushButton::clicked, &TSortWindow::SortClick);
}

void TSortWindow::KeyChosen() {
    for (QRadioButton* option : options_) {
        option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
    WorkButton()->setEnabled(CheckedKey().has_value());
}

void TSortWindow::SortClick() {
    const std::optional<TSortKey> key = CheckedKey();
    if (!key) {
        return;
    }
    // The new order is computed off the window's thread; the box that shows for a long sort
    // keeps every other window from the register meanwhile.
    TProgressBox progress(this, kSorting);
    std::optional<TSortedOrder> sorted = progress.RunFor(Document().SortWork(*key));
    if (!sorted) {
        return;  // stopped by the user: the register as it was, and the window still open
    }
    Document().ApplySort(std::move(*sorted));
    close();
}

bool TSortWindow::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == WorkButton() || watched == CloseButton()) &&
        event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Up) {
        OptionAboveButtons()->setFocus(Qt::BacktabFocusReason);
        setAttribute(Qt::WA_KeyboardFocusChange);  // as Tab would
        return true;
    }
    return TToolWindow::eventFilter(watched, event);
}

// The checked option, as in any option group; with none checked the one nearest the buttons.
QRadioButton* TSortWindow::OptionAboveButtons() const {
    const auto checked =
        std::find_if(options_.begin(), options_.end(),
                     [](const QRadioButton* option) { return option->isChecked(); });
    return checked != options_.end() ? *checked : options_.back();
}

void TSortWindow::FormClose() {
    // An exclusive group keeps one option checked; it lets go only while not exclusive.
    optionGroup_->setExclusive(false);
    for (QRadioButton* option : options_) {
        option->setChecked(false);
    }
    optionGroup_->setExclusive(true);
}

// The options stand in the order of the keys' table.
std::optional<TSortKey> TSortWindow::CheckedKey() const {
    for (std::size_t i = 0; i < options_.size(); ++i) {
        if (options_[i]->isChecked()) {
            return SortKeys()[i].key;
        }
    }
    return std::nullopt;
}
