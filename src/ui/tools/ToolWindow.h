#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <type_traits>
#include <vector>

class QFrame;
class QGroupBox;
class QKeyEvent;
class QPushButton;
class TDialogs;
class TMainLink;
class TRegisterDocument;
class Torvel;

// Where a tool window puts its button group (ButtonBox) and the two buttons in it: the
// work button (Button1) and the close button (Button2).
struct TButtonBoxLayout {
    QRect place;  // of the group
    int buttonWidth;
    int workButtonLeft;
    int closeButtonLeft;
    QString workButtonCaption;
    QString closeButtonCaption;
};

// Base of the Add, Edit, Search and Sort windows: a fixed-size tool window that lives
// hidden for the whole run, opens without blocking and enables the main window again
// whenever it closes.
//
// It has no parent widget on purpose: disabling the main window would disable its child
// windows too. It stays above the main window through its transient parent instead.
//
// Every handler of a tool window runs through the command boundary: an error that ends it
// is shown in the default error box, and the window and the program go on.
class TToolWindow : public QWidget {
    Q_OBJECT

public:
    TToolWindow(TRegisterDocument& document, TMainLink& main, TDialogs& dialogs,
                const QString& caption, QSize clientSize);
    ~TToolWindow() override;

    // Shows the window: centred over the main window the first time, afterwards where the
    // user left it. The focus goes back to the control that had it when the window closed,
    // or to the first tab stop when there was none or it is disabled now.
    virtual void OpenTool();

    // Closes the window, exactly as its title-bar close button does.
    void CloseClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Escape closes the window as its close button does.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Resets the window's controls; runs on every closing, before the main window is
    // enabled again.
    virtual void FormClose() = 0;

    TRegisterDocument& Document() { return document_; }
    // The register as loaded; a tool window opens only once there is one.
    const Torvel& Base() const;
    TMainLink& Main() { return main_; }
    TDialogs& Dialogs() { return dialogs_; }

    // Runs the handler through the command boundary; false when an error ended it.
    bool RunHandler(const std::function<void()>& handler);

    // Connects the signal to one of the window's own handlers through the command boundary.
    template <typename Sender, typename Signal, typename Window>
    void ConnectHandler(const Sender* sender, Signal signal, void (Window::*handler)()) {
        static_assert(std::is_base_of_v<TToolWindow, Window>);
        auto* window = static_cast<Window*>(this);
        connect(sender, signal, this, [this, window, handler] {
            RunHandler([window, handler] { (window->*handler)(); });
        });
    }

    // Builds the button group: the work button, disabled until the window allows its work,
    // and the close button.
    void MakeButtonBox(const TButtonBoxLayout& layout);

    // Says what makes the work button available, as the button's description and tooltip
    // while it is disabled, and on `firstControl` too (when given), which a screen reader
    // reads before Tab reaches the buttons; a disabled button is passed by Tab.
    void ExplainWorkButton(const QString& whatEnables, QWidget* firstControl);

    // The tab order of the window's controls, from the first to the last.
    void SetTabChain(const std::vector<QWidget*>& chain);

    // The control that takes the focus when the window opens with none to return to: the
    // first tab stop that can take it, unless the window knows better.
    virtual QWidget* FirstControl();

    // Grows or shrinks the window to room for a line below its controls; the width stays.
    void SetClientHeight(int height);

    QPushButton* WorkButton() const { return workButton_; }
    QPushButton* CloseButton() const { return closeButton_; }

private:
    void PlaceOverMainWindow();
    void FollowFocus(QWidget* old, QWidget* now);
    void ShowWorkHint();

    TRegisterDocument& document_;
    TMainLink& main_;
    TDialogs& dialogs_;
    QFrame* edge_ = nullptr;              // the sunken edge around the client area
    QPushButton* workButton_ = nullptr;   // Button1: the window's own work
    QPushButton* closeButton_ = nullptr;  // Button2
    bool placed_ = false;
    QPointer<QWidget> lastFocus_;
    QMetaObject::Connection focusWatch_;
    QString workHint_;
    QWidget* hintedControl_ = nullptr;
    QString hintedControlDescription_;  // its own, without the hint
};
