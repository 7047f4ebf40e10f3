#pragma once

#include <QString>
#include <cstdint>

#include "files/DocumentQuestions.h"

class TDialogs;

// The register document's questions and notices, put to the user in the program's words
// through its message boxes.
class TDialogQuestions : public TDocumentQuestions {
public:
    explicit TDialogQuestions(TDialogs& dialogs) : dialogs_(dialogs) {}

    bool LoadBesideAnotherCopy() override;
    bool ReplaceChangedFile() override;
    bool RestoreChanges(const TRestoreOffer& offer) override;
    void JournalSetAside(const TJournalSetAside& notice) override;
    void ChangesUnprotected(const TUnprotected& why) override;
    void ChangedElsewhere(std::optional<std::int32_t> number) override;

private:
    TDialogs& dialogs_;
};

// "ДД.ММ.ГГГГ ЧЧ:ММ" in local time.
QString JournalDate(std::int64_t secondsSinceEpoch);
