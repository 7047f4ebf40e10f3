#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

// The one place where the register's Windows-1251 bytes meet Qt's Unicode text.

// Every byte has a character, so bytes read from a file always come back unchanged.
QString FromCp1251(std::string_view bytes);

// Nullopt when the text holds a character that Windows-1251 cannot hold.
std::optional<std::string> ToCp1251(const QString& text);
