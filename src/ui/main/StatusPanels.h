#pragma once

#include <QWidget>
#include <vector>

class QLabel;
class QStatusBar;

// The panels of a status bar as a classic status bar draws them: side by side with no gaps,
// each at its own width with its sunken edge, the last one taking the rest of the bar. The
// row fills the whole bar; the bar's own layout, which keeps margins and gaps around its
// items, holds none of them.
class TStatusPanels : public QWidget {
    Q_OBJECT

public:
    // `widths` gives every panel but the last.
    TStatusPanels(QStatusBar* bar, const std::vector<int>& widths);

    QLabel* Panel(std::size_t index) const { return panels_.at(index); }
    std::size_t Count() const { return panels_.size(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QLabel*> panels_;
};
