#include "ui/speech/ChoiceBox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// The box as a screen reader meets it: a combo box named by its name, whose value (and text,
// where a screen reader looks for the value of a closed combo box) is the current choice;
// its one child is the list, as with every combo box.
class TChoiceBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TChoiceBoxAccessible(TChoiceBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Value ? Choice() : QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = Box()->view()->isVisible();
        return state;
    }

    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == Box()->view() ? 0 : -1;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction()) {
            Box()->showPopup();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

    // The choice as read-only text, without caret or selection.
    QString text(int start, int end) const override { return Choice().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(Choice().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    const TChoiceBox* Box() const { return static_cast<const TChoiceBox*>(widget()); }
    TChoiceBox* Box() { return static_cast<TChoiceBox*>(widget()); }
    QString Choice() const { return Box()->currentText(); }
};

QAccessibleInterface* ChoiceBoxAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(TChoiceBox::staticMetaObject.className())) {
        return new TChoiceBoxAccessible(static_cast<TChoiceBox*>(object));
    }
    return nullptr;
}

}  // namespace

TChoiceBox::TChoiceBox(QWidget* parent) : QComboBox(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(&ChoiceBoxAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    connect(this, &QComboBox::currentIndexChanged, this, &TChoiceBox::TellChoice);
}

// The combo box reports the new value itself, which a screen reader does not read out; it
// follows the item that takes the focus, as when the list is open. The box keeps the
// keyboard. The open list tells of its items itself.
void TChoiceBox::TellChoice() {
    if (!hasFocus() || view()->isVisible() || currentIndex() < 0) {
        return;
    }
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view());
    QAccessibleTableInterface* items = list ? list->tableInterface() : nullptr;
    QAccessibleInterface* item = items ? items->cellAt(currentIndex(), modelColumn()) : nullptr;
    const int child = item ? list->indexOfChild(item) : -1;
    if (child < 0) {
        return;
    }
    QAccessibleEvent focused(view(), QAccessible::Focus);
    focused.setChild(child);
    QAccessible::updateAccessibility(&focused);
    emit ChoiceTold(currentText());
}
