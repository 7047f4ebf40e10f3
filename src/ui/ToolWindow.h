#pragma once

#include <QPointer>
#include <QWidget>

class TMainLink;

// Base of the Add, Edit, Search and Sort windows: a fixed-size tool window that lives
// hidden for the whole run, opens without blocking and enables the main window again
// whenever it closes.
//
// It has no parent widget on purpose: disabling the main window would disable its child
// windows too. It stays above the main window through its transient parent instead.
class TToolWindow : public QWidget {
    Q_OBJECT

public:
    TToolWindow(TMainLink& main, const QString& caption, QSize clientSize);
    ~TToolWindow() override;

    // Shows the window: centred over the main window the first time, afterwards where the
    // user left it. The focus goes back to the control that had it when the window closed,
    // or to the first tab stop when there was none or it is disabled now.
    virtual void OpenTool();

protected:
    void closeEvent(QCloseEvent* event) override;

    // Resets the window's controls; runs on every closing, before the main window is
    // enabled again.
    virtual void FormClose() = 0;

    TMainLink& Main() { return main_; }

    // The control that takes the focus when the window opens with none to return to: the
    // first tab stop that can take it, unless the window knows better.
    virtual QWidget* FirstControl();

private:
    void PlaceOverMainWindow();
    void FollowFocus(QWidget* old, QWidget* now);

    TMainLink& main_;
    bool placed_ = false;
    QPointer<QWidget> lastFocus_;
    QMetaObject::Connection focusWatch_;
};
