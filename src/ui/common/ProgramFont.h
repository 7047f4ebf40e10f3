#pragma once

#include <QFont>

// The font of every window: Tahoma at 11 pixels where it is installed (also Wine's free
// Tahoma), otherwise a similar sans-serif at the same size.
QFont ProgramFont();

// Makes ProgramFont() the application's font.
void UseProgramFont();
