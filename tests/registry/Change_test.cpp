// A change made as its command makes it, the way the journal's replay makes it too.
#include <gtest/gtest.h>

#include <string>

#include "common/Cp1251Literal.h"
#include "registry/AutoArray.h"
#include "registry/Change.h"

namespace {

std::string Entries(const Torvel& base) {
    std::string all;
    for (std::int32_t i = 0; i < base.Count(); ++i) {
        std::string row;
        base.RowText(i, row);
        all += row + "|";
    }
    return all;
}

Torvel ThreeEntries() {
    Torvel base;
    base.Add(Cp1251("ваз"), Cp1251("белый"), Cp1251("а1"), "77", "2008", Cp1251("иванов"),
             Cp1251("иван"), Cp1251("ул. ленина 5"));
    base.Add(Cp1251("газ"), Cp1251("синий"), Cp1251("б2"), "50", "2007", Cp1251("петров"),
             Cp1251("пётр"), Cp1251("ул. мира 1"));
    base.Add(Cp1251("уаз"), Cp1251("хаки"), Cp1251("в3"), "40", "2009", Cp1251("сидоров"),
             Cp1251("олег"), Cp1251("пр. мира 9"));
    return base;
}

}  // namespace

TEST(ApplyChange, MakesEachChangeAsItsCommandDoes) {
    Torvel expected = ThreeEntries();
    Torvel replayed = ThreeEntries();

    expected.Add(Cp1251("зил"), "", Cp1251("м2"), "78", "2011", Cp1251("абрамов"), Cp1251("олег"),
                 Cp1251("ул. садовая"));
    ApplyChange(replayed, TChange::Add({Cp1251("зил"), "", Cp1251("м2"), "78", "2011",
                                        Cp1251("абрамов"), Cp1251("олег"), Cp1251("ул. садовая")}));
    EXPECT_EQ(Entries(replayed), Entries(expected));

    // The Edit window writes all eight values through the property writes.
    expected.SetModel(1, Cp1251("форд"));
    expected.SetColor(1, Cp1251("чёрный"));
    expected.SetName(1, Cp1251("павел"));
    ApplyChange(replayed,
                TChange::Edit(1, {Cp1251("форд"), Cp1251("чёрный"), expected.GetNumber(1),
                                  expected.GetRegion(1), expected.GetTex(1), expected.GetSurname(1),
                                  Cp1251("павел"), expected.GetAdress(1)}));
    EXPECT_EQ(Entries(replayed), Entries(expected));

    expected.Delete(1);
    ApplyChange(replayed, TChange::Delete(1));
    EXPECT_EQ(Entries(replayed), Entries(expected));

    expected.SortBy(4);
    ApplyChange(replayed, TChange::Sort(4));
    EXPECT_EQ(Entries(replayed), Entries(expected));
    EXPECT_EQ(replayed.GetModel(0), Cp1251("ЗИЛ"));
}

TEST(ApplyChange, PositionsOutsideTheRegisterChangeNothing) {
    const std::string before = Entries(ThreeEntries());
    for (const TChange& change :
         {TChange::Edit(3, {"a", "b", "c", "d", "e", "f", "g", "h"}),
          TChange::Edit(-1, {"a", "b", "c", "d", "e", "f", "g", "h"}), TChange::Delete(0),
          TChange::Delete(4), TChange::Delete(-7), TChange::Sort(0), TChange::Sort(99)}) {
        Torvel base = ThreeEntries();
        ApplyChange(base, change);
        EXPECT_EQ(Entries(base), before);
    }
}
