// Any bytes as the change journal: the reader must neither crash nor take a record it cannot
// vouch for, and replaying what it takes onto a register must keep the register sound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "files/JournalFormat.h"
#include "registry/AutoArray.h"
#include "registry/Change.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto contents = ParseJournal(bytes);
    if (!contents) {
        return 0;
    }
    Check(contents->validBytes >= kJournalHeaderSize && contents->validBytes <= size);

    // What was taken, written again, is the journal's sound part byte for byte.
    std::string again = EncodeJournalHeader(contents->base);
    for (std::size_t i = 0; i < contents->changes.size(); ++i) {
        again += EncodeJournalRecord(contents->changes[i], i);
    }
    Check(again == bytes.substr(0, contents->validBytes));

    Torvel base;
    base.Add("ВАЗ", "Белый", "А1", "77", "2008", "Иванов", "Иван", "Ул. Мира 1");
    for (const TChange& change : contents->changes) {
        const std::int32_t before = base.Count();
        ApplyChange(base, change);
        const std::int32_t expected =
            change.kind == TChangeKind::Add ? before + 1
            : change.kind == TChangeKind::Delete && change.number >= 1 && change.number <= before
                ? before - 1
                : before;
        Check(base.Count() == expected);
    }
    std::string row;
    for (std::int32_t i = 0; i < base.Count(); ++i) {
        base.RowText(i, row);
    }
    return 0;
}
