#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include "app/ProgramWindows.h"
#include "support/FakeDialogs.h"
#include "support/Find.h"
#include "support/RegisterText.h"

// The five windows wired as the program wires them, with every box answered by a fake; each
// window by its layout name.
struct ProgramWindows {
    QWidget* Window(const QString& name) { return wired.Window(name); }

    FakeDialogs dialogs;
    TProgramWindows wired{dialogs};
    TRegisterDocument& document = wired.document;
    TMainWindow& Form1 = wired.main;
    TAddWindow& Form2 = wired.add;
    TEditWindow& Form3 = wired.edit;
    TSearchWindow& Form4 = wired.search;
    TSortWindow& Form5 = wired.sort;
};

// Writes the lines (Unicode, turned into Windows-1251) as "baza.txt" of the working folder and
// opens it through the main window, answering Yes; false when that did not go through.
inline bool OpenRegisterLines(ProgramWindows& windows, const QStringList& lines) {
    QFile file(QStringLiteral("baza.txt"));
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    for (const QString& line : lines) {
        file.write(QByteArray::fromStdString(W(line) + "\r\n"));
    }
    file.close();
    windows.dialogs.QueueAnswer(TAnswer::Yes);
    Action(windows.Form1, QStringLiteral("ActionOpen"))->trigger();
    return windows.dialogs.AllAnswersUsed() && windows.document.Count() == lines.size();
}
