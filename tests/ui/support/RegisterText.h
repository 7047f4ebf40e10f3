#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "registry/AutoArray.h"

// Register text written readably in the tests and the register's Windows-1251 bytes.

// Windows-1251 bytes of a readable literal; fails the test binary on a character the code
// page lacks, since test data must be storable.
std::string W(const QString& text);

// The entry's eight values as readable text, joined by "|".
QString EntryText(const Torvel& base, std::int32_t index);

// The row texts of every entry, in registry order: a snapshot to compare a register with.
std::string RegisterRows(const Torvel& base);

// Appends an entry of eight readable values.
void AddEntry(Torvel& base, const std::array<QString, kFieldCount>& values);

// A register of the given entries, each eight readable values.
std::unique_ptr<Torvel> MakeRegister(
    std::initializer_list<std::array<QString, kFieldCount>> entries);
