/*
 * One constant table backs both functions, so the views and pointers they hand out stay valid
 * throughout the run.
 */
#include "registry/SortKey.h"

#include <array>

namespace {

// Row order is the order of the window's options.
constexpr std::array<TSortKeyInfo, 4> kSortKeys{{
    {TSortKey::Model, TField::Model, "Марке", "марке", "марке"},
    {TSortKey::Number, TField::Number, "Номеру", "номеру", "номеру"},
    {TSortKey::InspectionYear, TField::Tex, "Году тех.осмотра", "году тех.осмотра",
     "году тех.осмотра"},
    {TSortKey::Surname, TField::Surname, "Фамилии владельца", "фамилии владельца", "фамилии"},
}};

}  // namespace

std::span<const TSortKeyInfo> SortKeys() {
    return kSortKeys;
}

const TSortKeyInfo* FindSortKey(TSortKey key) {
    for (const TSortKeyInfo& info : kSortKeys) {
        if (info.key == key) {
            return &info;
        }
    }
    // A stored number such as 5 matches no row and ends here.
    return nullptr;
}
