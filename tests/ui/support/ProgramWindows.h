#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include "document/RegisterDocument.h"
#include "support/FakeDialogs.h"
#include "support/Find.h"
#include "support/RegisterText.h"
#include "ui/AddWindow.h"
#include "ui/DialogQuestions.h"
#include "ui/EditWindow.h"
#include "ui/MainWindow.h"
#include "ui/SearchWindow.h"
#include "ui/SortWindow.h"

// The five windows built as the program builds them, with every box answered by a fake.
struct ProgramWindows {
    ProgramWindows() { Form1.SetToolWindows(&Form2, &Form3, &Form4, &Form5); }

    // The window by its layout name, "Form1" to "Form5".
    QWidget* Window(const QString& name) {
        const QString names[] = {u"Form1"_qs, u"Form2"_qs, u"Form3"_qs, u"Form4"_qs, u"Form5"_qs};
        QWidget* windows[] = {&Form1, &Form2, &Form3, &Form4, &Form5};
        for (int i = 0; i < 5; ++i) {
            if (names[i] == name) {
                return windows[i];
            }
        }
        return nullptr;
    }

    FakeDialogs dialogs;
    TDialogQuestions questions{dialogs};
    TRegisterDocument document{questions};
    TMainWindow Form1{document, dialogs};
    TAddWindow Form2{document, Form1, dialogs};
    TEditWindow Form3{document, Form1, dialogs};
    TSearchWindow Form4{document, Form1, dialogs};
    TSortWindow Form5{document, Form1, dialogs};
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
