#include "ui/MenuIconStyle.h"

namespace {

constexpr int kMenuPictureSize = 34;

}  // namespace

int TMenuIconStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                const QWidget* widget) const {
    if (metric == PM_SmallIconSize) {
        return kMenuPictureSize;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}
