#pragma once

// The boxes of a benchmark that drives the windows: every question answered, every save box
// given a path chosen beforehand, and the times of the answers noted, so that a benchmark
// measures from the user's last answer to what comes of it.
#include <QString>
#include <chrono>

#include "ui/dialogs/Dialogs.h"
#include "ui/import/ListPreview.h"

class TBenchDialogs : public TDialogs {
public:
    using TClock = std::chrono::steady_clock;

    explicit TBenchDialogs(TAnswer answer = TAnswer::Yes) : answer_(answer) {}

    TAnswer Ask(TBoxKind, const QString&) override {
        answered = TClock::now();
        return answer_;
    }
    void Notify(TBoxKind, const QString& text) override {
        notified = TClock::now();
        lastText = text;
    }
    void ShowError(const QString& text) override { lastText = text; }
    QString InputBox(const QString&, const QString&) override { return {}; }
    TFileChoice ChooseSaveFile(const QString&, const QString&, const QStringList&) override {
        answered = TClock::now();
        return saveTo;
    }
    QString ChooseFolder(const QString&, const QString&) override { return {}; }
    int ChooseItem(const QString&, const QString&, const QStringList&) override { return -1; }
    bool ChooseServer(TServerAddress&) override { return false; }
    QString AskPassword(const QString&) override { return {}; }
    QString ChooseOpenFile(const QString&, const QString&, const QStringList&) override {
        answered = TClock::now();
        return openPath;
    }
    // Confirms the list as it maps at first, its repeats taken where asked, the time of the
    // answer noted.
    bool PreviewList(TListPreview& preview) override {
        preview.SetTakesRepeats(takeListRepeats);
        answered = TClock::now();
        return true;
    }
    bool ChoosePrinter(QPrinter&) override { return false; }
    bool PreviewPrint(QPrinter&, const std::function<void(QPrinter&)>&) override { return false; }

    TFileChoice saveTo;
    QString openPath;
    bool takeListRepeats = false;
    TClock::time_point answered;
    TClock::time_point notified;
    QString lastText;

private:
    TAnswer answer_;
};
