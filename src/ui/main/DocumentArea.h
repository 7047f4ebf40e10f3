#pragma once

#include <QPointer>
#include <QWidget>

class QFrame;

// The main window's area above the status bar: the sunken document frame behind everything,
// the toolbar's group where it was laid out, and the table from its laid-out top to the
// bottom, over the whole width. A bar under the table (the find bar) takes its height from the
// table's bottom while it is shown. The window may grow: the table grows with it.
class TDocumentArea : public QWidget {
public:
    explicit TDocumentArea(QWidget* parent);

    // The widget that fills the room below `top`, down to the bottom.
    void SetTable(QWidget* table, int top);
    // Shown, it stands at the bottom and the table ends above it.
    void SetBottomBar(QWidget* bar);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceChildren();

    QFrame* frame_;
    QPointer<QWidget> table_;
    QPointer<QWidget> bar_;
    int tableTop_ = 0;
};
