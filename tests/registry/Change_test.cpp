// A change made as its command makes it, the way the journal's replay makes it too.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "common/Cp1251Literal.h"
#include "registry/AutoArray.h"
#include "registry/Change.h"

namespace {

// Joins the rows' texts, each closed with "|", so that one string comparison covers the values,
// the order and the number of entries. An empty register gives an empty string.
std::string Entries(const Torvel& base) {
    std::string all;
    for (std::int32_t i = 0; i < base.Count(); ++i) {
        std::string row;
        base.RowText(i, row);
        all += row + "|";
    }
    return all;
}

// Positions 0 to 2, given in small letters: the register stores them with capitals, "ваз" as "ВАЗ"
// and "ул. мира 1" as "Ул. Мира 1". It is returned by value, so each caller has its own.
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
    // An Edit carries all eight values, so the five that stay are read back from entry 1 of the
    // expected register, already in their stored form.
    ApplyChange(replayed,
                TChange::Edit(1, {Cp1251("форд"), Cp1251("чёрный"), expected.GetNumber(1),
                                  expected.GetRegion(1), expected.GetTex(1), expected.GetSurname(1),
                                  Cp1251("павел"), expected.GetAdress(1)}));
    EXPECT_EQ(Entries(replayed), Entries(expected));

    // Delete counts entries from 1 while the property writes and Edit count from 0: this removes
    // entry 0, the "ВАЗ", and the edited entry moves up to 0.
    expected.Delete(1);
    ApplyChange(replayed, TChange::Delete(1));
    EXPECT_EQ(Entries(replayed), Entries(expected));

    expected.SortBy(TSortKey::Surname);
    ApplyChange(replayed, TChange::Sort(TSortKey::Surname));
    EXPECT_EQ(Entries(replayed), Entries(expected));
    // Guards against two sorts that both did nothing. The surnames left are Петров, Сидоров and
    // Абрамов, so the entry added last has to come first.
    EXPECT_EQ(replayed.GetModel(0), Cp1251("ЗИЛ"));
}

// With three entries Edit takes 0 to 2 and Delete 1 to 3, so 3 and -1 for the one, 0 and 4 for the
// other, lie just past the ends. An unknown sort key must leave the order alone.
TEST(ApplyChange, PositionsOutsideTheRegisterChangeNothing) {
    const std::string before = Entries(ThreeEntries());
    for (const TChange& change :
         {TChange::Edit(3, {"a", "b", "c", "d", "e", "f", "g", "h"}),
          TChange::Edit(-1, {"a", "b", "c", "d", "e", "f", "g", "h"}), TChange::Delete(0),
          TChange::Delete(4), TChange::Delete(-7), TChange::Sort(static_cast<TSortKey>(0)),
          TChange::Sort(static_cast<TSortKey>(99))}) {
        Torvel base = ThreeEntries();
        ApplyChange(base, change);
        EXPECT_EQ(Entries(base), before);
    }
}

// What a change returns takes it back: the register is as it was, byte for byte, and taking
// back the taking back makes the change again.
TEST(ApplyChange, TheChangeItReturnsTakesItBack) {
    Torvel base = ThreeEntries();
    // An empty stored value, as a data file may hold: writing the empty text would keep
    // what stands there instead.
    base.Add(Cp1251("зил"), "", Cp1251("м2"), "78", "", Cp1251("абрамов"), "", "");
    const std::string before = Entries(base);
    // Four entries stand here, so Delete(4) takes the last one, Insert(4) puts one behind it and
    // Put(3) replaces it. Each change listed has to alter the register, or the EXPECT_NE below
    // fails.
    for (const TChange& change :
         {TChange::Add({Cp1251("форд"), "", "x1", "1", "2", "Y", "Z", ""}),
          TChange::Edit(3, {Cp1251("камаз"), Cp1251("синий"), "q", "w", "2020", "e", "r", "t"}),
          TChange::Delete(1), TChange::Delete(2), TChange::Delete(4),
          TChange::Sort(TSortKey::Model), TChange::Sort(TSortKey::Surname),
          TChange::Insert(0, {"a", "", "", "", "", "", "", ""}),
          TChange::Insert(4, {"b", "", "", "", "", "", "", ""}),
          TChange::Put(3, {"a", "", "", "", "", "", "", ""}), TChange::Reorder({3, 1, 0, 2})}) {
        SCOPED_TRACE(static_cast<int>(change.Kind()));
        Torvel changed = base;
        const std::optional<TChange> undo = ApplyChange(changed, change);
        ASSERT_TRUE(undo.has_value());
        EXPECT_EQ(UndoOf(base, change), undo) << "worked out without making the change";
        const std::string after = Entries(changed);
        EXPECT_NE(after, before);
        // Taking back goes through the same function as any change, and what that call returns is
        // the redo.
        const std::optional<TChange> redo = ApplyChange(changed, *undo);
        EXPECT_EQ(Entries(changed), before);
        ASSERT_TRUE(redo.has_value());
        ApplyChange(changed, *redo);
        EXPECT_EQ(Entries(changed), after);
    }
}

TEST(ApplyChange, TakesBackWhatTheCommandsMakeInTheirOwnTerms) {
    Torvel base = ThreeEntries();
    // The new entry stands at position 3, which Delete, counting from 1, calls 4.
    EXPECT_EQ(ApplyChange(base, TChange::Add({"a", "b", "c", "d", "e", "f", "g", "h"})),
              TChange::Delete(4));
    // Entry 1 is removed and comes back through Insert at position 1, with the values as stored,
    // capitals included, not as typed.
    EXPECT_EQ(ApplyChange(base, TChange::Delete(2)),
              TChange::Insert(1, {Cp1251("ГАЗ"), Cp1251("Синий"), Cp1251("Б2"), "50", "2007",
                                  Cp1251("Петров"), Cp1251("Пётр"), Cp1251("Ул. Мира 1")}));
    // Only the model changes, since an empty text in an Edit keeps the value that stands. The way
    // back is a Put of the whole former entry, because Put can also restore an empty value, which
    // an Edit cannot.
    EXPECT_EQ(ApplyChange(base, TChange::Edit(0, {"x", "", "", "", "", "", "", ""})),
              TChange::Put(0, {Cp1251("ВАЗ"), Cp1251("Белый"), Cp1251("А1"), "77", "2008",
                               Cp1251("Иванов"), Cp1251("Иван"), Cp1251("Ул. Ленина 5")}));
    // Surnames Иванов, Сидоров, F: the sort puts the Latin letter first.
    EXPECT_EQ(ApplyChange(base, TChange::Sort(TSortKey::Surname)), TChange::Reorder({1, 2, 0}));
}

TEST(ApplyChange, WhatFindsNothingToWorkOnChangesNothingAndHasNothingToTakeBack) {
    const std::string before = Entries(ThreeEntries());
    // Insert may name 0 to 3 here, one place more than Put. A Reorder must name each of the three
    // positions once: these lists are too short, repeat 1, name 3, or are too long. For Delete the
    // smallest std::int32_t matters because taking 1 from it to get an index would overflow.
    for (const TChange& change :
         {TChange::Edit(3, {"a", "b", "c", "d", "e", "f", "g", "h"}), TChange::Delete(0),
          TChange::Delete(4), TChange::Sort(static_cast<TSortKey>(0)), TChange::Insert(-1, {}),
          TChange::Insert(4, {}), TChange::Put(3, {}), TChange::Put(-1, {}),
          TChange::Reorder({0, 1}), TChange::Reorder({0, 1, 1}), TChange::Reorder({0, 1, 3}),
          TChange::Reorder({0, 1, 2, 3}),
          // what a damaged journal may hold
          TChange::Delete(std::numeric_limits<std::int32_t>::min()),
          TChange::Delete(std::numeric_limits<std::int32_t>::max()),
          TChange::Edit(std::numeric_limits<std::int32_t>::min(), {}),
          TChange::Insert(std::numeric_limits<std::int32_t>::min(), {}),
          TChange::Put(std::numeric_limits<std::int32_t>::max(), {}),
          TChange::Sort(static_cast<TSortKey>(std::numeric_limits<std::int32_t>::min()))}) {
        Torvel base = ThreeEntries();
        EXPECT_EQ(UndoOf(base, change), std::nullopt);
        EXPECT_EQ(ApplyChange(base, change), std::nullopt);
        EXPECT_EQ(Entries(base), before);
    }
}

TEST(ApplyChange, AnAppendedListIsTakenBackAndMadeAgainInOneStep) {
    Torvel base = ThreeEntries();
    const std::string before = Entries(base);
    TEntryRows rows;
    rows.Push({Cp1251("зил"), Cp1251("  красный "), Cp1251("м9"), "78", "2011", Cp1251("абрамов"),
               Cp1251("олег"), Cp1251("ул. садовая")});
    rows.Push({"", "", "", "", "", "", "", ""});
    const TChange append = TChange::Append(rows);
    // Truncate names the number of entries to keep, not how many to drop: 3 of the 5.
    ASSERT_EQ(UndoOf(base, append), TChange::Truncate(3));
    const auto undo = ApplyChange(base, append);
    ASSERT_EQ(undo, TChange::Truncate(3));
    ASSERT_EQ(base.Count(), 5);
    // Each row went in as Add puts it.
    Torvel added = ThreeEntries();
    added.Add(rows.Views(0));
    added.Add(rows.Views(1));
    EXPECT_EQ(Entries(base), Entries(added));

    // Cutting the list off returns its rows as AppendStored, a kind apart from Append, and making
    // that change must bring back the same stored text.
    const auto redo = ApplyChange(base, *undo);
    ASSERT_TRUE(redo);
    EXPECT_EQ(redo->Kind(), TChangeKind::AppendStored);
    EXPECT_EQ(Entries(base), before);
    ApplyChange(base, *redo);
    EXPECT_EQ(Entries(base), Entries(added));

    // Five entries stand now, so keeping 6 or -1 is impossible: the change is refused and returns
    // nothing.
    EXPECT_FALSE(ApplyChange(base, TChange::Truncate(6)));
    EXPECT_FALSE(ApplyChange(base, TChange::Truncate(-1)));
    EXPECT_EQ(Entries(base), Entries(added));
}

// A list's rows are shared by the changes that hold them (the journal's, the history's): a
// copy that changes gets rows of its own, and the other keeps its own.
TEST(EntryRows, ACopyThatChangesLeavesTheOtherAsItWas) {
    TEntryRows rows;
    rows.Push({"vaz", "white", "a1", "77", "2008", "ivanov", "ivan", "street"});
    TEntryRows copy = rows;
    EXPECT_EQ(copy, rows);
    copy.Push({"gaz", "blue", "b2", "50", "2007", "petrov", "petr", "road"});
    EXPECT_EQ(rows.Count(), 1u);
    EXPECT_EQ(copy.Count(), 2u);
    EXPECT_FALSE(copy == rows);
    // Another copy that grows: its one row plus the two of copy, so index 2 is "gaz", while rows
    // still has one.
    TEntryRows joined = rows;
    joined.Append(copy);
    EXPECT_EQ(joined.Count(), 3u);
    EXPECT_EQ(joined.Views(2)[0], "gaz");
    EXPECT_EQ(joined.Views(0)[7], "street");
    EXPECT_EQ(rows.Count(), 1u);
    EXPECT_EQ(TEntryRows(), TEntryRows());
}
