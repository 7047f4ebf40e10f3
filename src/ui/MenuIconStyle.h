#pragma once

#include <QProxyStyle>

// Gives the menus of the main window their large item pictures.
class TMenuIconStyle : public QProxyStyle {
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    static constexpr int kPictureSize = 34;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};
