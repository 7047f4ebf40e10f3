#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "server/ConnectionString.h"

class QPrinter;
class TListPreview;

// Every message box, question and input box of the program goes through this interface,
// so that tests can answer them.
enum class TBoxKind {
    Warning,  // caption "Warning", warning sign
    Error,    // caption "Error", error sign
    Plain,    // caption the application title, no sign
};

enum class TAnswer { Yes, No, None };  // None: closed without a button

// The file a save goes to and which of the offered kinds the user picked; an empty path when
// the user cancelled. An existing file has been confirmed for replacing.
struct TFileChoice {
    QString path;
    int kind = 0;  // index into the kinds offered
};

class TDialogs {
public:
    virtual ~TDialogs() = default;

    // A question with "&Yes" (default) and "&No".
    virtual TAnswer Ask(TBoxKind kind, const QString& text) = 0;

    // A notice with "OK".
    virtual void Notify(TBoxKind kind, const QString& text) = 0;

    // The default error box: caption the application title, error sign, "OK".
    virtual void ShowError(const QString& text) = 0;

    // The one-line input box: up to 255 characters; empty text when cancelled.
    virtual QString InputBox(const QString& caption, const QString& prompt) = 0;

    // The save-file box: offers the suggested path and the kinds of file (name filters).
    virtual TFileChoice ChooseSaveFile(const QString& caption, const QString& suggested,
                                       const QStringList& kinds) = 0;

    // The system's print box: false when cancelled, else the printer is set up.
    virtual bool ChoosePrinter(QPrinter& printer) = 0;

    // The print preview of the pages `paint` draws; it prints them when the user asks and
    // then returns true, and false when it closed without printing.
    virtual bool PreviewPrint(QPrinter& printer, const std::function<void(QPrinter&)>& paint) = 0;
    // The system's folder dialog, starting in `start`; empty when cancelled.
    virtual QString ChooseFolder(const QString& caption, const QString& start) = 0;

    // A choice from a list, the first item current; its index, or -1 when cancelled.
    virtual int ChooseItem(const QString& caption, const QString& prompt,
                           const QStringList& items) = 0;

    // The connect box, showing `address` to start with; false when cancelled, else the address
    // is what the user gave.
    virtual bool ChooseServer(TServerAddress& address) = 0;

    // A password, typed unseen and kept nowhere; empty when cancelled.
    virtual QString AskPassword(const QString& prompt) = 0;

    // The open-file box, starting in `start`, offering the kinds of file (name filters);
    // empty when cancelled.
    virtual QString ChooseOpenFile(const QString& caption, const QString& start,
                                   const QStringList& kinds) = 0;

    // The preview of a list brought in from a file, where the user may change how it maps;
    // true when the user confirmed it.
    virtual bool PreviewList(TListPreview& preview) = 0;
};
