/*
 * Emits the time as text each second from a single-shot timer that Fire sets anew on every tick.
 */
#include "ui/main/Clock.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// A little late rather than early, so the tick lands inside the new second.
constexpr int kLateByMsecs = 5;

QString LongTimeFormatWithoutZone() {
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // In Qt's formats a run of "t" is the time zone: "HH:mm:ss tttt" becomes "HH:mm:ss".
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    format.replace(zone, QStringLiteral(" "));
    return format.trimmed();
}

}  // namespace

QString ClockText(const QTime& time) {
    return QLocale::system().toString(time, LongTimeFormatWithoutZone());
}

int MsecsToNextSecond(const QTime& time) {
    // From 1 to 1000, never 0.
    return 1000 - time.msec();
}

TClock::TClock(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TClock::Fire);
}

void TClock::Start() {
    Fire();
}

void TClock::Fire() {
    const QTime now = QTime::currentTime();
    emit Tick(ClockText(now));
    // Measured afresh from the clock, so delays do not add up: at 250 ms it waits 755.
    timer_.start(MsecsToNextSecond(now) + kLateByMsecs);
}
