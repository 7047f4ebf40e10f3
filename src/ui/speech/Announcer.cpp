#include "ui/speech/Announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>

namespace {

// Time for the screen reader to say what took the focus before the confirmation follows.
constexpr int kSettleMs = 300;
// When the window comes back, every control reports that it is enabled again; a screen reader
// flooded with such reports drops what appears meanwhile, so the confirmation waits longer.
constexpr int kAfterReturnMs = 1000;

class TAnnouncerAccessible : public QAccessibleWidget {
public:
    explicit TAnnouncerAccessible(TAnnouncer* announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification) {}

    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? Announcer()->Text() : QString();
    }

    // Never drawn, yet a screen reader reads only a notification that is showing.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = false;
        state.offscreen = false;
        return state;
    }

private:
    const TAnnouncer* Announcer() const { return static_cast<const TAnnouncer*>(widget()); }
};

QAccessibleInterface* AnnouncerAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(TAnnouncer::staticMetaObject.className())) {
        return new TAnnouncerAccessible(static_cast<TAnnouncer*>(object));
    }
    return nullptr;
}

}  // namespace

TAnnouncer::TAnnouncer(QWidget* window) : QWidget(window) {
    static const bool installed = [] {
        QAccessible::installFactory(&AnnouncerAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("Announcer"));
    hide();
    settle_.setSingleShot(true);
    connect(&settle_, &QTimer::timeout, this, &TAnnouncer::Speak);
    window->installEventFilter(this);
}

void TAnnouncer::Announce(const QString& text) {
    text_ = text;
    waiting_ = true;
    SpeakWhenActive(kSettleMs);
}

bool TAnnouncer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window() && event->type() == QEvent::WindowActivate) {
        SpeakWhenActive(kAfterReturnMs);
    }
    return QWidget::eventFilter(watched, event);
}

// The window itself must be the active one: a tool window counts as active together with it.
void TAnnouncer::SpeakWhenActive(int delayMs) {
    if (waiting_ && QApplication::activeWindow() == window()) {
        waiting_ = false;
        settle_.start(delayMs);
    }
}

void TAnnouncer::Speak() {
    if (QApplication::activeWindow() != window()) {
        waiting_ = true;  // a box came up meanwhile
        return;
    }
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    emit Spoken(text_);
}
