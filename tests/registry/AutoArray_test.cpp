/*
 * Checks the register in memory: how values are normalised on the way in, how entries are
 * numbered, deleted and sorted, and how they are matched and found. Texts are written in UTF-8 and
 * turned into Windows-1251 bytes before they reach the register, which compares bytes. Two ways of
 * counting meet here: getters, setters, RowText, Matches and Find use positions from 0, while
 * Delete and the number at the head of a row count from 1. Positions do not stay with an entry, so
 * results of Find have to be fetched again after a deletion or a sort.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "common/Cp1251Literal.h"
#include "registry/AutoArray.h"

namespace {

// RowText leaves its argument alone when the position is outside the register, so getting the
// marker back means there was no such row.
std::string Row(const Torvel& registry, std::int32_t index) {
    std::string text = "untouched";
    registry.RowText(index, text);
    return text;
}

void AddModel(Torvel& registry, const std::string& model) {
    registry.Add(model, "", "", "", "", "", "", "");
}

std::vector<std::string> Models(const Torvel& registry) {
    std::vector<std::string> models;
    for (std::int32_t i = 0; i < registry.Count(); ++i) {
        models.push_back(registry.GetModel(i));
    }
    return models;
}

TEST(Torvel, NewRegistryIsEmpty) {
    const Torvel registry;
    EXPECT_EQ(registry.Count(), 0);
    EXPECT_EQ(Row(registry, 0), "untouched");
}

// A row is the entry's number and its eight values, joined by line breaks with none after the
// last. Model and number go to capitals, colour, surname, name and address get a capital at the
// start of each word, and region and tex stay as given.
TEST(Torvel, AddNormalisesAndRowTextJoinsNineLines) {
    Torvel registry;
    registry.Add("ваз-2107"_cp1251, "белый"_cp1251, "а123вс"_cp1251, "77", "2008", "иванов"_cp1251,
                 "иван"_cp1251, "ул. ленина 5"_cp1251);
    ASSERT_EQ(registry.Count(), 1);
    EXPECT_EQ(Row(registry, 0),
              "1\nВАЗ-2107\nБелый\nА123ВС\n77\n2008\nИванов\nИван\nУл. Ленина 5"_cp1251);
    EXPECT_EQ(Row(registry, 1), "untouched");
}

// An empty value keeps its line break: the first row ends in one because the address is empty, and
// an entry without values is its number and eight breaks.
TEST(Torvel, RowTextOfEmptyValues) {
    Torvel registry;
    registry.Add("газ"_cp1251, "", "х001хх"_cp1251, "50", "2010", "", "олег"_cp1251, "");
    registry.Add("", "", "", "", "", "", "", "");
    EXPECT_EQ(Row(registry, 0), "1\nГАЗ\n\nХ001ХХ\n50\n2010\n\nОлег\n"_cp1251);
    EXPECT_EQ(Row(registry, 1), "2\n\n\n\n\n\n\n\n");
}

TEST(Torvel, RowTextNumbersPastNine) {
    Torvel registry;
    for (int i = 0; i < 12; ++i) {
        AddModel(registry, "m" + std::to_string(i));
    }
    EXPECT_EQ(Row(registry, 9), "10\nM9\n\n\n\n\n\n\n");
    EXPECT_EQ(Row(registry, 11).substr(0, 3), "12\n");
    EXPECT_EQ(Row(registry, 12), "untouched");
}

TEST(Torvel, GetsAndSetsByPosition) {
    Torvel registry;
    registry.Add("", "", "", "", "", "", "", "");
    registry.SetModel(0, "камаз"_cp1251);
    registry.SetColor(0, "ЧЁРНЫЙ"_cp1251);
    registry.SetNumber(0, "о777оо"_cp1251);
    // Region and tex are stored as given, blanks included; the other setters fix the letter case
    // as Add does, "ЧЁРНЫЙ" becoming "Чёрный".
    registry.SetRegion(0, " 77");
    registry.SetTex(0, "2008 ");
    registry.SetSurname(0, "сидоров"_cp1251);
    registry.SetName(0, "пётр"_cp1251);
    registry.SetAdress(0, "пр. мира 1"_cp1251);
    // An empty text leaves the stored value alone, so the name read below is still the one set
    // before this.
    registry.SetName(0, "");
    EXPECT_EQ(registry.GetModel(0), "КАМАЗ"_cp1251);
    EXPECT_EQ(registry.GetColor(0), "Чёрный"_cp1251);
    EXPECT_EQ(registry.GetNumber(0), "О777ОО"_cp1251);
    EXPECT_EQ(registry.GetRegion(0), " 77");
    EXPECT_EQ(registry.GetTex(0), "2008 ");
    EXPECT_EQ(registry.GetSurname(0), "Сидоров"_cp1251);
    EXPECT_EQ(registry.GetName(0), "Пётр"_cp1251);
    EXPECT_EQ(registry.GetAdress(0), "Пр. Мира 1"_cp1251);
}

// number counts from 1, as Delete does; left holds the models that remain, in register order.
struct DeleteCase {
    std::int32_t number;
    std::vector<std::string> left;
};

TEST(Torvel, DeleteClosesTheGap) {
    const std::vector<DeleteCase> cases{
        {1, {"B", "C"}},
        {2, {"A", "C"}},
        {3, {"A", "B"}},
    };
    for (const auto& c : cases) {
        Torvel registry;
        for (const char* model : {"A", "B", "C"}) {
            // Model and name hold the same letter, so a row put together from two entries would
            // show.
            registry.Add(model, "c", "n", "r", "t", "s", model, "a");
        }
        registry.Delete(c.number);
        EXPECT_EQ(Models(registry), c.left) << "deleting " << c.number;
        // Row numbers follow the position, not the entry: deleting 2 leaves C at position 1, and
        // its row now starts with 2 instead of 3.
        for (std::int32_t i = 0; i < registry.Count(); ++i) {
            EXPECT_EQ(Row(registry, i), std::to_string(i + 1) + "\n" + c.left[i] +
                                            "\nC\nN\nr\nt\nS\n" + c.left[i] + "\nA");
        }
    }
}

TEST(Torvel, DeleteOfTheOnlyEntry) {
    Torvel registry;
    AddModel(registry, "x");
    registry.Delete(1);
    EXPECT_EQ(registry.Count(), 0);
    EXPECT_EQ(Row(registry, 0), "untouched");
}

// Positions outside the register change nothing and read as empty text.
TEST(Torvel, PositionsOutsideTheRegister) {
    Torvel registry;
    AddModel(registry, "a");
    AddModel(registry, "b");
    // With two entries the valid positions are 0 and 1, so 2 is the first one past the end.
    for (const std::int32_t index : {-1, 2, 1000, INT32_MIN, INT32_MAX}) {
        registry.SetModel(index, "zzz");
        registry.SetAdress(index, "zzz");
        EXPECT_EQ(registry.GetModel(index), "") << index;
        EXPECT_EQ(registry.GetAdress(index), "") << index;
        EXPECT_EQ(Row(registry, index), "untouched") << index;
        // Criteria that ask for nothing match every entry, so false here can come only from the
        // position.
        EXPECT_FALSE(registry.Matches(index, TValueViews{})) << index;
    }
    // Delete counts from 1, so 0 and 3 lie just outside; at INT32_MIN, taking one away to get a
    // position would overflow.
    for (const std::int32_t number : {0, -1, 3, INT32_MIN, INT32_MAX}) {
        registry.Delete(number);
    }
    EXPECT_EQ(Models(registry), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(registry.GetAdress(0), "");
}

// The second entry is made of near-misses of the first: blanks around region and tex, a surname
// one letter longer, and an empty colour and address.
class TorvelMatches : public ::testing::Test {
protected:
    void SetUp() override {
        registry_.Add("ваз"_cp1251, "белый"_cp1251, "а123вс"_cp1251, "77", "2008", "иванов"_cp1251,
                      "иван"_cp1251, "ул. ленина 5"_cp1251);
        registry_.Add("газ"_cp1251, "", "в001аа"_cp1251, " 77", "2008 ", "иванова"_cp1251,
                      "анна"_cp1251, "");
    }

    // criteria holds views, so criterion must outlive the call; a temporary passed in lives to the
    // end of the caller's expression. The field index follows the order of Add's arguments, from 0
    // for the model to 7 for the address.
    bool Matches(std::int32_t index, int field, const std::string& criterion) const {
        TValueViews criteria{};
        criteria[field] = criterion;
        return registry_.Matches(index, criteria);
    }

    Torvel registry_;
};

// An empty criterion leaves its field out of the comparison.
TEST_F(TorvelMatches, NoCriteriaMatchEverything) {
    EXPECT_TRUE(registry_.Matches(0, TValueViews{}));
    EXPECT_TRUE(registry_.Matches(1, TValueViews{}));
}

// Criteria are compared as given with the stored text, so the caller has to bring them into the
// stored form first: "иванов" misses "Иванов".
TEST_F(TorvelMatches, OneCriterionIsExact) {
    struct Case {
        const char* name;
        std::int32_t index;
        int field;
        std::string criterion;
        bool matches;
    };
    const std::vector<Case> cases{
        {"equal surname", 0, 5, "Иванов"_cp1251, true},
        {"prefix of a surname", 1, 5, "Иванов"_cp1251, false},
        {"longer than the value", 0, 5, "Иванова"_cp1251, false},
        {"no case folding", 0, 5, "иванов"_cp1251, false},
        {"trailing blank in the value", 1, 4, "2008", false},
        {"leading blank in the value", 1, 3, "77", false},
        {"blank kept in the criterion", 1, 3, " 77", true},
        {"empty value", 1, 1, "Белый"_cp1251, false},
        {"empty address", 1, 7, "Ул. Ленина 5"_cp1251, false},
        {"last field", 0, 7, "Ул. Ленина 5"_cp1251, true},
        {"first field", 1, 0, "ГАЗ"_cp1251, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Matches(c.index, c.field, c.criterion), c.matches) << c.name;
    }
}

TEST_F(TorvelMatches, AllCriteriaMustHold) {
    const std::string model = "ВАЗ"_cp1251;
    const std::string name = "Иван"_cp1251;
    const std::string wrongName = "Анна"_cp1251;
    EXPECT_TRUE(registry_.Matches(0, {model, "", "", "77", "2008", "", name, ""}));
    EXPECT_FALSE(registry_.Matches(0, {model, "", "", "77", "2008", "", wrongName, ""}));
    EXPECT_FALSE(registry_.Matches(1, {model, "", "", "", "", "", "", ""}));
}

// Matching must see every way a value can change or an entry can travel.
TEST_F(TorvelMatches, FollowsWritesCopiesAndSorting) {
    registry_.SetSurname(0, "петров"_cp1251);
    EXPECT_TRUE(Matches(0, 5, "Петров"_cp1251));
    EXPECT_FALSE(Matches(0, 5, "Иванов"_cp1251));
    // Blanks are a value, unlike an empty text, so they do replace the surname.
    registry_.SetSurname(0, "   ");
    EXPECT_FALSE(Matches(0, 5, "Петров"_cp1251));
    EXPECT_TRUE(Matches(0, 6, "Иван"_cp1251));

    const Torvel copy = registry_;
    // Kept in a variable because criteria[6] only points at the bytes; a temporary would be gone
    // by the time Matches reads them.
    const std::string name = "Анна"_cp1251;
    TValueViews criteria{};
    criteria[6] = name;
    EXPECT_TRUE(copy.Matches(1, criteria));

    // УАЗ sorts after ГАЗ, so the two entries change places; the name checked below shows that the
    // other values move along with the model.
    registry_.SetModel(0, "уаз"_cp1251);
    registry_.SortBy(TSortKey::Model);
    EXPECT_TRUE(Matches(0, 0, "ГАЗ"_cp1251));
    EXPECT_TRUE(Matches(0, 6, "Анна"_cp1251));
    EXPECT_TRUE(Matches(1, 0, "УАЗ"_cp1251));
    EXPECT_FALSE(Matches(1, 0, "ГАЗ"_cp1251));
}

// Find over a small register with twins, near-misses and blanks: each case names the criteria
// in UTF-8, field by field, and the positions it must list, in register order.
TEST(TorvelFind, ListsEveryMatchingPositionInOrder) {
    Torvel registry;
    registry.Add("ваз"_cp1251, "белый"_cp1251, "а123вс"_cp1251, "77", "2008", "иванов"_cp1251,
                 "иван"_cp1251, "ул. ленина 5"_cp1251);
    registry.Add("газ"_cp1251, "синий"_cp1251, "в001аа"_cp1251, "50", "2010", "петров"_cp1251,
                 "пётр"_cp1251, "");
    registry.Add("ваз"_cp1251, "синий"_cp1251, "е777кх"_cp1251, "77", "2010", "петров"_cp1251,
                 "иван"_cp1251, "");
    registry.Add("ваз"_cp1251, "белый"_cp1251, "а123вс"_cp1251, "77", "2008", "иванов"_cp1251,
                 "иван"_cp1251, "ул. ленина 5"_cp1251);
    registry.Add("уаз"_cp1251, "", "", " 77", "2008 ", "иванова"_cp1251, "анна"_cp1251, "");

    // Positions 0 and 3 are twins, 2 shares its model with them and its surname with 1, and 4
    // differs from the twins by blanks and one letter.
    struct Case {
        const char* name;
        std::vector<std::pair<TField, const char*>> criteria;
        std::vector<std::int32_t> found;
    };
    // For example, ВАЗ alone gives 0, 2 and 3, and adding Петров leaves only 2. The last two cases
    // differ in Tex alone, 2010 for 2008, which is enough to find nothing.
    const std::vector<Case> cases{
        {"no criteria", {}, {0, 1, 2, 3, 4}},
        {"one field, several entries", {{TField::Model, "ВАЗ"}}, {0, 2, 3}},
        {"twins", {{TField::Number, "А123ВС"}}, {0, 3}},
        {"two fields narrow it", {{TField::Model, "ВАЗ"}, {TField::Surname, "Петров"}}, {2}},
        {"no entry has both", {{TField::Model, "ГАЗ"}, {TField::Region, "77"}}, {}},
        {"a prefix is no match", {{TField::Surname, "Иванов"}}, {0, 3}},
        {"no case folding", {{TField::Surname, "иванов"}}, {}},
        {"blanks are part of the value", {{TField::Region, " 77"}, {TField::Tex, "2008 "}}, {4}},
        {"the letter ё", {{TField::Name, "Пётр"}}, {1}},
        {"last field", {{TField::Adress, "Ул. Ленина 5"}}, {0, 3}},
        {"last entry", {{TField::Name, "Анна"}}, {4}},
        {"all eight fields",
         {{TField::Model, "ВАЗ"},
          {TField::Color, "Белый"},
          {TField::Number, "А123ВС"},
          {TField::Region, "77"},
          {TField::Tex, "2008"},
          {TField::Surname, "Иванов"},
          {TField::Name, "Иван"},
          {TField::Adress, "Ул. Ленина 5"}},
         {0, 3}},
        {"seven of eight fields",
         {{TField::Model, "ВАЗ"},
          {TField::Color, "Белый"},
          {TField::Number, "А123ВС"},
          {TField::Region, "77"},
          {TField::Tex, "2010"},
          {TField::Surname, "Иванов"},
          {TField::Name, "Иван"},
          {TField::Adress, "Ул. Ленина 5"}},
         {}},
    };
    for (const Case& c : cases) {
        // texts owns the converted bytes and must live until Find returns, since criteria only
        // views them. Fields a case does not name stay empty and so are not asked about.
        std::array<std::string, kFieldCount> texts;
        for (const auto& [field, utf8] : c.criteria) {
            texts[static_cast<int>(field)] = Cp1251(utf8);
        }
        TValueViews criteria;
        std::copy(texts.begin(), texts.end(), criteria.begin());
        EXPECT_EQ(registry.Find(criteria), c.found) << c.name;
    }
}

TEST(TorvelFind, FollowsDeletionAndSorting) {
    Torvel registry;
    EXPECT_TRUE(registry.Find(TValueViews{}).empty());
    for (const char* model : {"c", "a", "b", "a"}) {
        AddModel(registry, model);
    }
    // Only the first field, the model, is set; the other views start out empty.
    const TValueViews a{"A"};
    EXPECT_EQ(registry.Find(a), (std::vector<std::int32_t>{1, 3}));
    // Delete(1) removes the first entry: C A B A becomes A B A, so the matches move from 1 and 3
    // to 0 and 2. Sorting then gives A A B, hence 0 and 1.
    registry.Delete(1);
    EXPECT_EQ(registry.Find(a), (std::vector<std::int32_t>{0, 2}));
    registry.SortBy(TSortKey::Model);
    EXPECT_EQ(registry.Find(a), (std::vector<std::int32_t>{0, 1}));
}

}  // namespace
