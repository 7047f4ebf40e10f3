#include "ui/SortWindow.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

#include "files/Change.h"
#include "registry/AutoArray.h"
#include "ui/AppState.h"
#include "ui/Controls.h"
#include "ui/MainLink.h"

namespace {

const QString kOptionsHint = QStringLiteral("Клавиша «вверх» выбирает, по чему сортировать");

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

TForm5::TForm5(TAppState& state, TMainLink& main, TDialogs& dialogs)
    : TToolWindow(main, dialogs, QStringLiteral("Сортировка"), {204, 157}), state_(state) {
    setObjectName(QStringLiteral("Form5"));
    RadioGroup1 = MakeGroup(this, QStringLiteral("RadioGroup1"), QStringLiteral("Сортировать по"),
                            {5, 8, 193, 113});

    // The options belong to the window and lie over the group's frame.
    RadioButton1 = MakeOption(this, 1, QStringLiteral("Марке"), {40, 32, 113, 17});
    RadioButton2 = MakeOption(this, 2, QStringLiteral("Номеру"), {40, 55, 113, 17});
    RadioButton3 = MakeOption(this, 3, QStringLiteral("Году тех.осмотра"), {40, 78, 113, 17});
    RadioButton4 = MakeOption(this, 4, QStringLiteral("Фамилии владельца"), {40, 100, 129, 17});
    options_ = new QButtonGroup(this);
    for (QRadioButton* option : Options()) {
        options_->addButton(option);
        // The options lie over the group's frame but are not its children, so a screen
        // reader would not tell which choice they belong to.
        option->setAccessibleDescription(RadioGroup1->title());
    }

    MakeButtonBox({.place = {5, 123, 193, 32},
                   .buttonWidth = 77,
                   .button1Left = 4,
                   .button2Left = 112,
                   .button1Caption = QStringLiteral("Сортировать"),
                   .button2Caption = QStringLiteral("Отмена")});

    // Tab passes the options while none is checked; the Up key leads from the buttons to
    // them, so that a sort can be chosen without a mouse.
    for (QPushButton* button : {Button1, Button2}) {
        button->installEventFilter(this);
        button->setAccessibleDescription(kOptionsHint);
    }

    SetTabChain({RadioButton1, RadioButton2, RadioButton3, RadioButton4, Button1, Button2});

    ConnectHandler(options_, &QButtonGroup::buttonToggled, &TForm5::RadioChoose);
    ConnectHandler(Button1, &QPushButton::clicked, &TForm5::Button1Click);
}

void TForm5::RadioChoose() {
    for (QRadioButton* option : Options()) {
        option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    }
    Button1->setEnabled(CheckedKey() != 0);
}

void TForm5::Button1Click() {
    const std::int32_t key = CheckedKey();
    if (key == 0) {
        return;
    }
    const TChange change = TChange::Sort(key);
    if (!Main().RecordChange(change)) {
        return;
    }
    ApplyChange(*state_.AutoBase, change);
    Main().showall();
    Main().MarkChanged();
    close();
}

bool TForm5::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Button1 || watched == Button2) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Up) {
        OptionAboveButtons()->setFocus(Qt::BacktabFocusReason);
        setAttribute(Qt::WA_KeyboardFocusChange);  // as Tab would
        return true;
    }
    return TToolWindow::eventFilter(watched, event);
}

// The checked option, as in any option group; with none checked the one nearest the buttons.
QRadioButton* TForm5::OptionAboveButtons() const {
    const std::int32_t key = CheckedKey();
    return key != 0 ? Options()[static_cast<std::size_t>(key - 1)] : RadioButton4;
}

void TForm5::FormClose() {
    // An exclusive group keeps one option checked; it lets go only while not exclusive.
    options_->setExclusive(false);
    for (QRadioButton* option : Options()) {
        option->setChecked(false);
    }
    options_->setExclusive(true);
}

std::int32_t TForm5::CheckedKey() const {
    const auto options = Options();
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (options[i]->isChecked()) {
            return static_cast<std::int32_t>(i + 1);
        }
    }
    return 0;
}

std::array<QRadioButton*, 4> TForm5::Options() const {
    return {RadioButton1, RadioButton2, RadioButton3, RadioButton4};
}
