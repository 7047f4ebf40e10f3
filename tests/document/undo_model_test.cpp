// Undo and Redo against a plain model: random changes, undos, redos and saves through the
// register document, each state compared with the model's; the files a Save writes equal,
// byte for byte, those of the same entries reached without any undo; and a crash at the end
// gives back, from the journal, the state after the last step.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/Cp1251Literal.h"
#include "document/RegisterDocument.h"
#include "files/DocumentQuestions.h"
#include "files/Files.h"
#include "files/FilesTestSupport.h"
#include "files/RegisterStore.h"
#include "os/Progress.h"
#include "registry/AutoArray.h"
#include "tools/BazaGenerator.h"

namespace {

namespace fs = std::filesystem;

using TEntry = TChange::TValues;

// Restores whatever a crash left, and asks nothing else.
class TRestoringQuestions : public TDocumentQuestions {
public:
    bool LoadBesideAnotherCopy() override { return false; }
    bool ReplaceChangedFile() override { return false; }
    bool RestoreChanges(const TRestoreOffer&) override { return true; }
    void JournalSetAside(const TJournalSetAside&) override {}
    void ChangesUnprotected(const TUnprotected&) override { ADD_FAILURE() << "unprotected"; }
    void ChangedElsewhere(std::optional<std::int32_t>) override { ADD_FAILURE() << "elsewhere"; }
};

class TNoProgress : public TProgress {
public:
    void Report(std::uint64_t, std::uint64_t) override {}
};

void Open(TRegisterDocument& document) {
    ASSERT_TRUE(document.BeginOpen());
    TNoProgress progress;
    document.Install(document.OpenWork()(progress));
    document.Recover();
}

void Save(TRegisterDocument& document) {
    TNoProgress progress;
    document.SaveCompleted(document.SaveWork()(progress));
}

// The register as a list of plain values, changed the plain way, and its earlier states kept
// whole: the last 100 for Undo, and those undone for Redo.
class TPlainModel {
public:
    explicit TPlainModel(const Torvel& loaded) {
        for (std::int32_t i = 0; i < loaded.Count(); ++i) {
            rows_.push_back(static_cast<std::int32_t>(entries_.size()));
            entries_.push_back(Values(loaded, i));
        }
    }

    void Make(const TChange& change) {
        done_.push_back(rows_);
        if (done_.size() > TUndoHistory::kKeptSteps) {
            done_.pop_front();
        }
        undone_.clear();
        if (const auto* add = change.As<TChange::TAdd>()) {
            rows_.push_back(NewEntry(Normalized({}, add->values)));
        } else if (const auto* edit = change.As<TChange::TEdit>()) {
            const auto at = static_cast<std::size_t>(edit->index);
            rows_[at] = NewEntry(Normalized(entries_[RowEntry(at)], edit->values));
        } else if (const auto* deletion = change.As<TChange::TDelete>()) {
            rows_.erase(rows_.begin() + (deletion->recordNumber - 1));
        } else if (const auto* sort = change.As<TChange::TSort>()) {
            Sort(static_cast<std::int32_t>(sort->key));
        } else {
            FAIL() << "not a command's change";
        }
    }

    bool CanUndo() const { return !done_.empty(); }
    bool CanRedo() const { return !undone_.empty(); }

    void Undo() {
        undone_.push_back(std::exchange(rows_, done_.back()));
        done_.pop_back();
    }

    void Redo() {
        done_.push_back(std::exchange(rows_, undone_.back()));
        undone_.pop_back();
    }

    std::int32_t Count() const { return static_cast<std::int32_t>(rows_.size()); }
    const TEntry& Entry(std::int32_t index) const {
        return entries_[RowEntry(static_cast<std::size_t>(index))];
    }

    static TEntry Values(const Torvel& base, std::int32_t index) {
        TEntry values;
        for (int f = 0; f < kFieldCount; ++f) {
            values[f] = base.View(index, static_cast<TField>(f));
        }
        return values;
    }

private:
    // Writing a value normalises it; writing the empty text keeps what was there.
    static TEntry Normalized(TEntry entry, const TEntry& written) {
        for (int f = 0; f < kFieldCount; ++f) {
            if (!written[f].empty()) {
                entry[f] = NormalizeValue(static_cast<TField>(f), written[f]);
            }
        }
        return entry;
    }

    void Sort(std::int32_t key) {
        const TField fields[] = {TField::Model, TField::Number, TField::Tex, TField::Surname};
        const auto field = static_cast<int>(fields[key - 1]);
        // std::string compares its chars as unsigned bytes.
        std::stable_sort(rows_.begin(), rows_.end(), [&](std::int32_t a, std::int32_t b) {
            return entries_[static_cast<std::size_t>(a)][field] <
                   entries_[static_cast<std::size_t>(b)][field];
        });
    }

    std::int32_t NewEntry(TEntry entry) {
        entries_.push_back(std::move(entry));
        return static_cast<std::int32_t>(entries_.size() - 1);
    }

    std::size_t RowEntry(std::size_t row) const { return static_cast<std::size_t>(rows_[row]); }

    std::vector<TEntry> entries_;
    std::vector<std::int32_t> rows_;
    std::deque<std::vector<std::int32_t>> done_;
    std::vector<std::vector<std::int32_t>> undone_;
};

// Random steps: the commands' changes at positions the register has, Undo, Redo and Save.
class TStepScript {
public:
    enum class TStep { Change, Undo, Redo, Save };

    explicit TStepScript(std::uint64_t seed) : random_(seed) {}

    TStep NextStep(const TPlainModel& model, int saveChance) {
        const int roll = Pick(0, 99);
        if (roll < 25 && model.CanUndo()) {
            return TStep::Undo;
        }
        if (roll < 40 && model.CanRedo()) {
            return TStep::Redo;
        }
        if (roll >= 100 - saveChance) {
            return TStep::Save;
        }
        return TStep::Change;
    }

    TChange NextChange(const TPlainModel& model) {
        const int roll = Pick(0, 99);
        if (model.Count() == 0 || roll < 35) {
            return TChange::Add(Values());
        }
        if (roll < 65) {
            return TChange::Edit(Pick(0, model.Count() - 1), Values());
        }
        if (roll < 90) {
            return TChange::Delete(Pick(1, model.Count()));
        }
        return TChange::Sort(static_cast<TSortKey>(Pick(1, 4)));
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // Some values empty, some alike so that sorts tie. None holds a blank, which would split
    // it into two values when "baza.txt" is read again after a Save.
    TEntry Values() {
        static const char* const kWords[] = {"",        "ваз", "ГАЗ",  "зил-130", "белый",
                                             "а123вс",  "77",  "2008", "иванов",  "пётр",
                                             "ул.мира", "x",   "Ё"};
        TEntry values;
        for (std::string& value : values) {
            value = Cp1251(kWords[Pick(0, std::size(kWords) - 1)]);
        }
        return values;
    }

    std::mt19937_64 random_;
};

// The bytes of "baza.txt" and "typefile" for the model's entries, written as a register
// loaded with exactly them, in a folder of their own.
std::string ModelFileBytes(const TPlainModel& model, const std::string& folder) {
    Torvel plain;
    for (std::int32_t i = 0; i < model.Count(); ++i) {
        const TEntry& entry = model.Entry(i);
        TValueViews views;
        for (int f = 0; f < kFieldCount; ++f) {
            views[f] = entry[f];
        }
        plain.AddNormal(views);
    }
    fs::create_directories(folder);
    TBaseFile text{folder + "/baza.txt"};
    TTypeFile types{folder + "/typefile"};
    SaveBaseFiles(text, types, plain);
    const std::string bytes = ReadBytes(text.name) + ReadBytes(types.name);
    fs::remove_all(folder);
    return bytes;
}

std::string DocumentFileBytes(TRegisterDocument& document) {
    Save(document);
    return ReadBytes("baza.txt") + ReadBytes("typefile");
}

class UndoModelTest : public TWorkFolder {
protected:
    static void ExpectSameEntries(const TRegisterDocument& document, const TPlainModel& model) {
        ASSERT_EQ(document.Count(), model.Count());
        const Torvel& base = *document.Register();
        for (std::int32_t i = 0; i < model.Count(); ++i) {
            const TValueViews views = base.Views(i);
            for (int f = 0; f < kFieldCount; ++f) {
                if (views[f] != model.Entry(i)[f]) {
                    FAIL() << "entry " << i << " differs in value " << f;
                }
            }
        }
    }

    static void ExpectSame(const TRegisterDocument& document, const TPlainModel& model, int step) {
        SCOPED_TRACE("step " + std::to_string(step));
        ExpectSameEntries(document, model);
        // The history may keep more than the model's last hundred, never less.
        EXPECT_TRUE(!model.CanUndo() || document.NextUndo() != nullptr);
        EXPECT_EQ(document.NextRedo() != nullptr, model.CanRedo());
    }

    // The files differ: where, rather than all their bytes.
    static void ExpectSameFiles(const std::string& ours, const std::string& model) {
        const auto differ = std::mismatch(ours.begin(), ours.end(), model.begin(), model.end());
        EXPECT_EQ(ours.size(), model.size());
        EXPECT_TRUE(differ.first == ours.end())
            << "first difference at byte " << differ.first - ours.begin();
    }

    // Runs the steps, then leaves as a crash does and opens again with the journal's changes.
    void Run(std::uint64_t seed, int steps, int saveChance) {
        TStepScript script(seed);
        TRestoringQuestions questions;
        auto document = std::make_unique<TRegisterDocument>(questions);
        Open(*document);
        TPlainModel model(*document->Register());
        for (int step = 0; step < steps; ++step) {
            switch (script.NextStep(model, saveChance)) {
                case TStepScript::TStep::Undo:
                    document->Undo();
                    model.Undo();
                    break;
                case TStepScript::TStep::Redo:
                    document->Redo();
                    model.Redo();
                    break;
                case TStepScript::TStep::Save:
                    ExpectSameFiles(DocumentFileBytes(*document), ModelFileBytes(model, "model"));
                    break;
                case TStepScript::TStep::Change: {
                    const TChange change = script.NextChange(model);
                    document->Apply(change);
                    model.Make(change);
                    break;
                }
            }
            ExpectSame(*document, model, step);
            if (HasFatalFailure() || HasFailure()) {
                return;
            }
        }
        document.reset();  // no Leave: the journal stays, as after a crash

        TRegisterDocument recovered(questions);
        Open(recovered);
        ExpectSameEntries(recovered, model);
        ExpectSameFiles(DocumentFileBytes(recovered), ModelFileBytes(model, "model"));
    }
};

}  // namespace

TEST_F(UndoModelTest, ThousandsOfStepsOnASmallRegister) {
    WriteBytes("baza.txt", Cp1251("ваз белый а1 77 2008 иванов иван ул.мира\r\n"
                                  "газ синий б2 50 2007 петров пётр ул.ленина\r\n"
                                  "уаз хаки в3 40 2009 сидоров олег пр.мира\r\n"));
    for (std::uint64_t seed = 1; seed <= 2; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Run(seed, 1500, 3);
    }
}

TEST_F(UndoModelTest, HundredsOfStepsOnAHundredThousandEntries) {
    std::string lines;
    bazagen::AppendLines(lines, 77, 100'000);
    WriteBytes("baza.txt", lines);
    Run(1977, 300, 1);
}
