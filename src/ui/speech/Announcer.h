#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

// Speaks a short confirmation through the screen reader without showing anything: an
// unseen notification inside the window whose name is the latest confirmation. Each
// confirmation tells the screen reader that the notification has appeared, which it reads
// out whatever has the focus. While the window is inactive (a tool window or a box is in
// front), the confirmation waits until the window is active again, so that it follows what
// the screen reader says about the window and the control coming back instead of being cut
// short by it.
class TAnnouncer : public QWidget {
    Q_OBJECT

public:
    explicit TAnnouncer(QWidget* window);

    void Announce(const QString& text);

    // The latest confirmation: the notification's name.
    const QString& Text() const { return text_; }

signals:
    // The confirmation has just been handed to the screen reader.
    void Spoken(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SpeakWhenActive(int delayMs);
    void Speak();

    QString text_;
    QTimer settle_;  // a confirmation given meanwhile replaces the one waiting
    bool waiting_ = false;
};
