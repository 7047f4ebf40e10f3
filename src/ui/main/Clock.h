#pragma once

#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

// The time of day in the user's long time format, without a time zone.
QString ClockText(const QTime& time);

// Milliseconds from the given time to the start of the next second.
int MsecsToNextSecond(const QTime& time);

// Ticks once at the start of every second, so an idle program sleeps in between.
class TClock : public QObject {
    Q_OBJECT

public:
    explicit TClock(QObject* parent = nullptr);

    void Start();

signals:
    void Tick(const QString& text);

private:
    void Fire();

    QTimer timer_;
};
