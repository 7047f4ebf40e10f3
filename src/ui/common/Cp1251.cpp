#include "ui/common/Cp1251.h"

#include <array>
#include <cstdint>

#include "export/Cp1251Table.h"

QString FromCp1251(std::string_view bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b < 0x80 ? char16_t{b} : kCp1251HighHalf[b - 0x80]);
    }
    return text;
}

std::optional<std::string> ToCp1251(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            bytes += static_cast<char>(u);
            continue;
        }
        std::size_t i = 0;
        while (i < kCp1251HighHalf.size() && kCp1251HighHalf[i] != u) {
            ++i;
        }
        if (i == kCp1251HighHalf.size()) {
            return std::nullopt;
        }
        bytes += static_cast<char>(0x80 + i);
    }
    return bytes;
}
