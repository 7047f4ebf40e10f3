/*
 * Fits an already built QPrintPreviewDialog for keyboard and speech by searching its child
 * widgets, since the dialog offers no hooks of its own. InstallOn creates a watcher owned by the
 * dialog, and its constructor walks the toolbars, names the fields and filters the events of the
 * preview's inner widgets. Shortcuts go in before the buttons are described, because the
 * descriptions are read from them. Later page changes come back through NamePages.
 */
#include "ui/export/PreviewKeys.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QToolButton>

#include "ui/speech/EnterPressesButton.h"

namespace {

const QString kPagesName = QStringLiteral("Страница %1 из %2");
const QString kZoomName = QStringLiteral("Масштаб");
const QString kPageNumberName = QStringLiteral("Номер страницы");

// The toolkit's own commands, known by their captions, and the keys they get.
struct TPreviewKey {
    // Compared in full with the action's text; an action captioned otherwise gets no key.
    const char* caption;
    QKeySequence key;
};

// Print stays first: GiveKeys tells the print action by the key of entry 0.
const TPreviewKey kKeys[] = {
    {"Print", QKeySequence(Qt::CTRL | Qt::Key_P)},
    {"Previous page", QKeySequence(Qt::Key_PageUp)},
    {"Next page", QKeySequence(Qt::Key_PageDown)},
    {"First page", QKeySequence(Qt::CTRL | Qt::Key_Home)},
    {"Last page", QKeySequence(Qt::CTRL | Qt::Key_End)},
};

// Returns the bar's Print action, or null when the bar has none.
QAction* GiveKeys(QToolBar& bar) {
    QAction* print = nullptr;
    for (QAction* action : bar.actions()) {
        for (const TPreviewKey& key : kKeys) {
            if (action->text() == QLatin1String(key.caption)) {
                action->setShortcut(key.key);
                action->setShortcutContext(Qt::WindowShortcut);
                action->setToolTip(action->text() + QStringLiteral(" (") +
                                   key.key.toString(QKeySequence::NativeText) + u')');
                print = key.key == kKeys[0].key ? action : print;
            }
        }
    }
    return print;
}

// The buttons tell their keys as their description, as the main window's toolbar does.
void MakeButtonsTabStops(QToolBar& bar) {
    for (QToolButton* button : bar.findChildren<QToolButton*>()) {
        if (!button->defaultAction()) {
            continue;  // the toolbar's own button for what does not fit
        }
        // Tab only, so a mouse click on a button does not take the focus from the pages.
        button->setFocusPolicy(Qt::TabFocus);
        if (const QAction* action = button->defaultAction(); !action->shortcut().isEmpty()) {
            button->setAccessibleDescription(action->shortcut().toString(QKeySequence::NativeText));
        }
    }
}

void NameFields(QPrintPreviewDialog& box) {
    for (QLineEdit* field : box.findChildren<QLineEdit*>()) {
        field->setAccessibleName(kPageNumberName);
    }
    // Runs after the loop above, which also reaches the edit field inside an editable zoom box and
    // names it as the page number; here it gets its proper name.
    for (QComboBox* zoom : box.findChildren<QComboBox*>()) {
        zoom->setAccessibleName(kZoomName);
        if (zoom->lineEdit()) {
            zoom->lineEdit()->setAccessibleName(kZoomName);
        }
    }
}

}  // namespace

void TPreviewKeys::InstallOn(QPrintPreviewDialog& box) {
    auto* pages = box.findChild<QPrintPreviewWidget*>();
    if (pages) {
        // Not a leak: the constructor makes the dialog its parent, which deletes it.
        new TPreviewKeys(box, *pages);
    }
    TEnterPressesButton::InstallOn(&box);
}

TPreviewKeys::TPreviewKeys(QPrintPreviewDialog& box, QPrintPreviewWidget& pages)
    : QObject(&box), pages_(pages) {
    for (QToolBar* bar : box.findChildren<QToolBar*>()) {
        // A bar without Print gives null, which must not wipe out the action found in another bar.
        if (QAction* print = GiveKeys(*bar)) {
            print_ = print;
        }
        MakeButtonsTabStops(*bar);
    }
    NameFields(box);
    for (QWidget* view : pages_.findChildren<QWidget*>()) {
        view->installEventFilter(this);
    }
    connect(&pages_, &QPrintPreviewWidget::previewChanged, this, &TPreviewKeys::NamePages);
    NamePages();
}

void TPreviewKeys::NamePages() {
    const QString name = kPagesName.arg(pages_.currentPage()).arg(pages_.pageCount());
    QList<QWidget*> named = pages_.findChildren<QWidget*>();
    named << &pages_;
    for (QWidget* view : named) {
        // Setting a name notifies assistive technology, so an unchanged one is not set again.
        if (view->focusPolicy() != Qt::NoFocus && view->accessibleName() != name) {
            view->setAccessibleName(name);
        }
    }
}

// Enter on the pages prints them.
bool TPreviewKeys::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // A held key prints once: its repeats are not taken here and go on to the view.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && print_ &&
        !key->isAutoRepeat()) {
        print_->trigger();
        return true;
    }
    return false;
}
