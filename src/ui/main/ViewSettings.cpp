/*
 * Keeps the view in QSettings under two keys, one for the window's geometry and one for the list
 * of column widths. Load, Store and Forget each open the same settings anew, so they share nothing
 * but the keys.
 */
#include "ui/main/ViewSettings.h"

#include <QSettings>
#include <QVariantList>

namespace {

const QString kGeometry = QStringLiteral("view/geometry");
const QString kColumnWidths = QStringLiteral("view/columnWidths");

QSettings Settings() {
    return QSettings(QStringLiteral("orvel"), QStringLiteral("orvel"));
}

}  // namespace

TViewSettings TViewSettings::Load() {
    const QSettings settings = Settings();
    TViewSettings view;
    view.geometry = settings.value(kGeometry).toByteArray();
    // One width that is not a number drops all the widths, while the geometry stays: 190, "x", 70
    // gives an empty list, not 190, 0, 70.
    for (const QVariant& width : settings.value(kColumnWidths).toList()) {
        bool isNumber = false;
        view.columnWidths.push_back(width.toInt(&isNumber));
        if (!isNumber) {
            return {view.geometry, {}};
        }
    }
    return view;
}

void TViewSettings::Store() const {
    QSettings settings = Settings();
    settings.setValue(kGeometry, geometry);
    QVariantList widths;
    for (int width : columnWidths) {
        widths.push_back(width);
    }
    settings.setValue(kColumnWidths, widths);
}

void TViewSettings::Forget() {
    QSettings settings = Settings();
    settings.remove(kGeometry);
    settings.remove(kColumnWidths);
}
