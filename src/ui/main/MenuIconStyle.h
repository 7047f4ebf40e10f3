#pragma once

#include <QProxyStyle>

class QKeySequence;

// Gives the menus of the main window their large item pictures, shows the keys beside the
// items in the program's own order of modifiers, and underlines the access keys of the menus
// and their items only while Alt is held, so that otherwise the menus look as they always have.
// It learns of Alt as an event filter of the application, which its window installs.
class TMenuIconStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    static constexpr int kPictureSize = 34;

    // The key as the program shows it: Shift before Ctrl ("Shift+Ctrl+P"), where the
    // toolkit writes Ctrl first.
    static QString KeyText(const QKeySequence& key);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

    // The item's caption stays the action's text alone, which is what a screen reader reads;
    // only the key drawn beside it is put in the program's order.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowAccessKeys(bool show);

    bool altHeld_ = false;
};
