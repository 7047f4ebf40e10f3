// What the history keeps: the last steps always, older ones while they fit the budget, and
// nothing to redo once a new change is made.
#include <gtest/gtest.h>

#include "document/UndoHistory.h"

namespace {

void RecordSorts(TUndoHistory& history, int count, std::size_t entries, std::size_t budget) {
    for (int i = 0; i < count; ++i) {
        history.Record(TChange::Sort(static_cast<TSortKey>(i)),
                       TChange::Reorder(std::vector<std::uint32_t>(entries)), budget);
    }
}

}  // namespace

TEST(UndoHistory, KeepsTheLastHundredStepsWhateverTheyHold) {
    TUndoHistory history;
    RecordSorts(history, 150, 1000, 0);
    EXPECT_EQ(history.Steps(), TUndoHistory::kKeptSteps);
    // The newest is next to take back, the oldest left is the 51st.
    EXPECT_EQ(history.NextUndo()->change, TChange::Sort(static_cast<TSortKey>(149)));
    for (std::size_t i = 1; i < TUndoHistory::kKeptSteps; ++i) {
        history.Undone();
    }
    EXPECT_EQ(history.NextUndo()->change, TChange::Sort(static_cast<TSortKey>(50)));
    history.Undone();
    EXPECT_EQ(history.NextUndo(), nullptr);
    EXPECT_EQ(history.NextRedo()->change, TChange::Sort(static_cast<TSortKey>(50)));
}

TEST(UndoHistory, KeepsOlderStepsWhileTheyFitTheBudget) {
    TUndoHistory history;
    const std::size_t stepBytes = [] {
        TUndoHistory one;
        RecordSorts(one, 1, 1000, 0);
        return one.Bytes();
    }();
    RecordSorts(history, 130, 1000, stepBytes * 120);
    EXPECT_EQ(history.Steps(), 120U);
    EXPECT_LE(history.Bytes(), stepBytes * 120);
    // Orders take four bytes an entry.
    EXPECT_GE(stepBytes, 4000U);
    EXPECT_LT(stepBytes, 4000U + 1000U);
}

TEST(UndoHistory, UndoAndRedoMoveThroughTheStepsAndANewChangeDropsTheRedos) {
    TUndoHistory history;
    EXPECT_EQ(history.NextUndo(), nullptr);
    EXPECT_EQ(history.NextRedo(), nullptr);
    RecordSorts(history, 3, 2, 1 << 20);
    history.Undone();
    history.Undone();
    EXPECT_EQ(history.NextUndo()->change, TChange::Sort(static_cast<TSortKey>(0)));
    EXPECT_EQ(history.NextRedo()->change, TChange::Sort(TSortKey::Model));
    history.Redone();
    EXPECT_EQ(history.NextRedo()->change, TChange::Sort(TSortKey::Number));

    history.Record(TChange::Delete(1), TChange::Insert(0, {}), 1 << 20);
    EXPECT_EQ(history.NextRedo(), nullptr);
    EXPECT_EQ(history.Steps(), 3U);
    EXPECT_EQ(history.NextUndo()->change, TChange::Delete(1));
    history.Undone();
    EXPECT_EQ(history.NextUndo()->change, TChange::Sort(TSortKey::Model));
}
