#pragma once

#include <QString>

#include "ui/dialogs/Dialogs.h"

// The program's boxes as the user sees them: Qt's message and input boxes, modal over the
// active window.
class TRealDialogs : public TDialogs {
public:
    TAnswer Ask(TBoxKind kind, const QString& text) override;
    void Notify(TBoxKind kind, const QString& text) override;
    void ShowError(const QString& text) override;
    QString InputBox(const QString& caption, const QString& prompt) override;
    TFileChoice ChooseSaveFile(const QString& caption, const QString& suggested,
                               const QStringList& kinds) override;
    bool ChoosePrinter(QPrinter& printer) override;
    bool PreviewPrint(QPrinter& printer, const std::function<void(QPrinter&)>& paint) override;
    QString ChooseFolder(const QString& caption, const QString& start) override;
    int ChooseItem(const QString& caption, const QString& prompt,
                   const QStringList& items) override;
    bool ChooseServer(TServerAddress& address) override;
    QString AskPassword(const QString& prompt) override;
    QString ChooseOpenFile(const QString& caption, const QString& start,
                           const QStringList& kinds) override;
    bool PreviewList(TListPreview& preview) override;

    // The least width of a box whose title bar shows the caption whole.
    static int CaptionWidth(const QString& caption);
};
