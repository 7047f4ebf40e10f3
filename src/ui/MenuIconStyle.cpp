/*
 * Answers the small icon size with kPictureSize and leaves the other metrics to the base style.
 */
#include "ui/MenuIconStyle.h"

int TMenuIconStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                const QWidget* widget) const {
    if (metric == PM_SmallIconSize) {
        return kPictureSize;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}
