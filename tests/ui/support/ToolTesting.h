#pragma once

#include <QString>
#include <array>
#include <initializer_list>
#include <memory>
#include <string>

#include "registry/AutoArray.h"

// Helpers for the tool window tests.

// Windows-1251 bytes of a readable literal; fails the test binary on a character the code
// page lacks, since test data must be storable.
std::string W(const QString& text);

// The entry's eight values as readable text, joined by "|".
QString EntryText(const Torvel& base, std::int32_t index);

// A register of the given entries, each eight readable values.
std::unique_ptr<Torvel> MakeRegister(std::initializer_list<std::array<QString, 8>> entries);

class QWidget;

// Types the text into the widget key by key, as the user would; unlike QTest::keyClicks it
// takes Cyrillic letters too.
void Type(QWidget* widget, const QString& text);
