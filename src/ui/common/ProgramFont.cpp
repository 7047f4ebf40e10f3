/*
 * Sets the application's font from the first source that works: an installed family, the same
 * family loaded from one file, or named substitutes.
 */
#include "ui/common/ProgramFont.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>

namespace {

constexpr int kPixelSize = 11;
const QString kFamily = QStringLiteral("Tahoma");

// Debian's fonts-wine ships a free Tahoma outside the folders that fontconfig searches.
const QString kWineTahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");

// The font database needs the QApplication object to exist.
bool HaveTahoma() {
    if (QFontDatabase::hasFamily(kFamily)) {
        return true;
    }
    if (!QFile::exists(kWineTahoma)) {
        return false;
    }
    // addApplicationFont gives -1 on failure; the second lookup proves that the file really
    // brought this family.
    return QFontDatabase::addApplicationFont(kWineTahoma) >= 0 && QFontDatabase::hasFamily(kFamily);
}

}  // namespace

QFont ProgramFont() {
    QFont font;
    if (HaveTahoma()) {
        font.setFamilies({kFamily});
    } else {
        font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
    }
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kPixelSize);
    return font;
}

void UseProgramFont() {
    QApplication::setFont(ProgramFont());
}
