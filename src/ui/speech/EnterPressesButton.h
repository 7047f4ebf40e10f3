#pragma once

#include <QObject>

class QWidget;

// Enter presses the push button or toolbar button that has the focus, in whichever window
// of the program it stands, as a keyboard user expects. No button becomes a default button:
// Enter in an edit field, or anywhere else, still does nothing.
class TEnterPressesButton : public QObject {
    Q_OBJECT

public:
    // Watches the keys that reach the window; the watcher belongs to the window.
    static void InstallOn(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};
