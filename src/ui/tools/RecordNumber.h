#pragma once

#include <QString>
#include <cstdint>

// A record number typed by the user, read as the classic StrToInt reads it. A text that is
// no number raises the conversion error, whose message names the text as it was typed,
// also when it holds characters that Windows-1251 cannot hold.
std::int32_t TypedRecordNumber(const QString& typed);
