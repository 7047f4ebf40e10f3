/*
 * Checks that sorting a Torvel orders whole entries by the raw bytes of one field and keeps ties
 * in their earlier order. WithKeys stores each entry's starting index in Region, so reading that
 * column after a sort gives the permutation that was applied. Small cases are compared with lists
 * written by hand, large ones with an insertion sort or std::stable_sort over PlainByteLess. The
 * last tests take the sort in steps: SortOrder computes the order, Gather prepares it and Reorder
 * puts it in place, also when the register has changed in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <numeric>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PlainByteOrder.h"
#include "common/Cp1251Literal.h"
#include "registry/AutoArray.h"
#include "registry/TwoThreads.h"
#include "tools/BazaGenerator.h"

namespace {

// A registry whose entries carry their starting position in the region field, so that a
// test can see where every entry went.
Torvel WithKeys(TField field, const std::vector<std::string>& keys) {
    Torvel registry;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Fresh views for each entry leave the fields not set below empty. They point into id and
        // keys[i], which both outlive the call to Add.
        TValueViews values{};
        const std::string id = std::to_string(i);
        values[static_cast<int>(TField::Region)] = id;
        values[static_cast<int>(field)] = keys[i];
        registry.Add(values);
    }
    return registry;
}

std::vector<std::string> Column(const Torvel& registry, TField field) {
    std::vector<std::string> column;
    for (std::int32_t i = 0; i < registry.Count(); ++i) {
        column.push_back(registry.Get(i, field));
    }
    return column;
}

// key and field have to name the same column, since the sort goes by key and the check reads
// field: 1 is paired with Model, 2 with Number, 3 with Tex and 4 with Surname.
struct SortCase {
    const char* name;
    std::int32_t key;
    TField field;
    std::vector<std::string> keys;
    std::vector<std::string> sorted;
};

// The expected lists follow from unsigned byte values in code page 1251: Ё is A8 and ё is B8,
// while А to я run from C0 to FF. So Алёшин precedes Алексеев, as B8 is less than E5 at the third
// letter. Years compare as text: 999 comes after 2010 because 9 is greater than 2. A key that is a
// prefix of another comes before it.
TEST(SortBy, Examples) {
    const std::vector<SortCase> cases{
        {"Ё before all of А..я",
         4,
         TField::Surname,
         {"Яковлев"_cp1251, "Ёлкин"_cp1251, "Абрамов"_cp1251, "Андреев"_cp1251},
         {"Ёлкин"_cp1251, "Абрамов"_cp1251, "Андреев"_cp1251, "Яковлев"_cp1251}},
        {"ё before е",
         4,
         TField::Surname,
         {"Алексеев"_cp1251, "Алёшин"_cp1251},
         {"Алёшин"_cp1251, "Алексеев"_cp1251}},
        {"years digit by digit, empty first",
         3,
         TField::Tex,
         {"2010", "999", "2008", ""},
         {"", "2008", "2010", "999"}},
        {"prefix first, blank before hyphen",
         1,
         TField::Model,
         {"ВАЗ-2107"_cp1251, "ВАЗ"_cp1251, "ВАЗ 2107"_cp1251},
         {"ВАЗ"_cp1251, "ВАЗ 2107"_cp1251, "ВАЗ-2107"_cp1251}},
        {"Latin before Cyrillic",
         2,
         TField::Number,
         {"В001АА"_cp1251, "А123ВС"_cp1251, "A123BC"},
         {"A123BC", "А123ВС"_cp1251, "В001АА"_cp1251}},
        {"capitals before small letters",
         3,
         TField::Tex,
         {"б"_cp1251, "Я"_cp1251, "z", "Z", "ё"_cp1251, "Ё"_cp1251},
         {"Z", "z", "Ё"_cp1251, "ё"_cp1251, "Я"_cp1251, "б"_cp1251}},
        {"bytes are unsigned, and zero sorts first",
         3,
         TField::Tex,
         {"\xFF", std::string("a\0b", 3), "a", std::string("a\0", 2), "\x7F", "\x80"},
         {"a", std::string("a\0", 2), std::string("a\0b", 3), "\x7F", "\x80", "\xFF"}},
        {"keys longer than eight bytes",
         4,
         TField::Surname,
         {"Александрова"_cp1251, "Александров"_cp1251, "Александровская"_cp1251,
          "Александрович"_cp1251},
         {"Александров"_cp1251, "Александрова"_cp1251, "Александрович"_cp1251,
          "Александровская"_cp1251}},
    };
    for (const auto& c : cases) {
        Torvel registry = WithKeys(c.field, c.keys);
        registry.SortBy(static_cast<TSortKey>(c.key));
        EXPECT_EQ(Column(registry, c.field), c.sorted) << c.name;
    }
}

TEST(SortBy, EqualKeysKeepTheirOrder) {
    Torvel registry = WithKeys(TField::Model, {"ГАЗ"_cp1251, "ВАЗ"_cp1251, "ГАЗ"_cp1251});
    registry.SortBy(TSortKey::Model);
    EXPECT_EQ(Column(registry, TField::Region), (std::vector<std::string>{"1", "0", "2"}));
}

// After the Model sort the regions read 3, 1, 2, 0. The Surname sort then brings Иванов (1) to the
// front and leaves the three equal surnames as they stood, which gives 1, 3, 2, 0.
TEST(SortBy, SecondSortKeepsTheFirstAmongEquals) {
    Torvel registry;
    registry.Add("УАЗ"_cp1251, "", "", "0", "", "Петров"_cp1251, "", "");
    registry.Add("ВАЗ"_cp1251, "", "", "1", "", "Иванов"_cp1251, "", "");
    registry.Add("ГАЗ"_cp1251, "", "", "2", "", "Петров"_cp1251, "", "");
    registry.Add("АЗЛК"_cp1251, "", "", "3", "", "Петров"_cp1251, "", "");
    registry.SortBy(TSortKey::Model);
    registry.SortBy(TSortKey::Surname);
    EXPECT_EQ(Column(registry, TField::Region), (std::vector<std::string>{"1", "3", "2", "0"}));
    const auto once = Column(registry, TField::Region);
    registry.SortBy(TSortKey::Surname);
    EXPECT_EQ(Column(registry, TField::Region), once);
}

// Keys outside 1 to 4 must leave the entries alone. The three models start in descending order, so
// a sort that did run would show.
TEST(SortBy, OtherKeysAndSmallRegistersChangeNothing) {
    const std::vector<std::string> keys{"Я"_cp1251, "Б"_cp1251, "А"_cp1251};
    for (const std::int32_t key : {0, 5, -1, INT32_MIN, INT32_MAX}) {
        Torvel registry = WithKeys(TField::Model, keys);
        registry.SortBy(static_cast<TSortKey>(key));
        EXPECT_EQ(Column(registry, TField::Model), keys) << key;
    }
    for (const std::int32_t key : {1, 2, 3, 4}) {
        Torvel empty;
        empty.SortBy(static_cast<TSortKey>(key));
        EXPECT_EQ(empty.Count(), 0);
        Torvel one = WithKeys(TField::Number, {"А1"_cp1251});
        one.SortBy(static_cast<TSortKey>(key));
        EXPECT_EQ(Column(one, TField::Number), (std::vector<std::string>{"А1"_cp1251}));
    }
}

TEST(SortBy, OnlyTheOrderChanges) {
    Torvel registry;
    registry.Add("газ"_cp1251, "синий"_cp1251, "в2"_cp1251, "50", "2001", "б"_cp1251, "в"_cp1251,
                 "г"_cp1251);
    registry.Add("ваз"_cp1251, "белый"_cp1251, "а1"_cp1251, "77", "2008", "а"_cp1251, "б"_cp1251,
                 "в"_cp1251);
    std::string first;
    std::string second;
    registry.RowText(0, first);
    registry.RowText(1, second);
    registry.SortBy(TSortKey::Model);
    std::string now;
    registry.RowText(0, now);
    // RowText starts with the entry's position counted from 1, a single digit here. That character
    // is replaced by the new position, and the rest must match the text taken before the sort.
    EXPECT_EQ(now, "1" + second.substr(1));
    registry.RowText(1, now);
    EXPECT_EQ(now, "2" + first.substr(1));
}

// The order the register has always given: an insertion sort that moves an entry only past
// entries with a strictly larger key.
std::vector<std::string> InsertionSortedIds(std::vector<std::pair<std::string, std::string>> rows) {
    // Rows before i are already sorted. Row i moves down by swaps and stops at the first neighbour
    // that is not larger, so equal keys never pass each other; testing for less or equal would
    // reverse ties.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        for (std::size_t j = i; j > 0 && PlainByteLess(rows[j].first, rows[j - 1].first); --j) {
            std::swap(rows[j], rows[j - 1]);
        }
    }
    std::vector<std::string> ids;
    for (const auto& row : rows) {
        ids.push_back(row.second);
    }
    return ids;
}

// Keys drawn from few stems that share long prefixes, so that most entries tie on their
// first eight bytes and many tie entirely.
std::string RandomKey(std::mt19937& random) {
    // Константинопольский stands here both plain and with a zero byte appended, so a sort that
    // padded short keys with zeros and ignored their length would take the two as equal. The
    // explicit length of 8 keeps the zero bytes of the last stem, which a plain literal would
    // lose.
    static const std::vector<std::string> stems{"",
                                                "Александров"_cp1251,
                                                "Александрова"_cp1251,
                                                "АЛЕКСАНДРОВ"_cp1251,
                                                "Ёлкин"_cp1251,
                                                "Константинопольский"_cp1251,
                                                "Константинопольская"_cp1251,
                                                "Константинопольский"_cp1251 + std::string(1, '\0'),
                                                "Алёшин"_cp1251,
                                                "ВАЗ-2107"_cp1251,
                                                "ВАЗ 2107"_cp1251,
                                                "2008",
                                                "200",
                                                std::string("Ab\0\0\0\0\0\0", 8)};
    std::string key = stems[random() % stems.size()];
    // With zero to three extra characters, about one key in four is a bare stem, and those repeat
    // often among 3,000 keys.
    const unsigned tail = random() % 4;
    for (unsigned i = 0; i < tail; ++i) {
        // The length 13 leaves out the literal's own terminator; the zero byte is then added as a
        // fourteenth character to draw. The bytes from 80 up would sort first if compared as
        // signed.
        static const std::string alphabet = std::string(" -09AZaz\x80\xA8\xB8\xC0\xFF", 13) + '\0';
        key += alphabet[random() % alphabet.size()];
    }
    return key;
}

TEST(SortBy, AgreesWithInsertionSortOnALargeRandomRegister) {
    std::mt19937 random(20240517);
    for (const std::int32_t key : {1, 2, 3, 4}) {
        const TField fields[] = {TField::Model, TField::Number, TField::Tex, TField::Surname};
        const TField field = fields[key - 1];
        std::vector<std::string> keys;
        for (int i = 0; i < 3000; ++i) {
            keys.push_back(RandomKey(random));
        }
        Torvel registry = WithKeys(field, keys);
        // The rows must be read before SortBy runs: taken afterwards, the reference would start
        // from the sorted order and could not show ties that had moved.
        std::vector<std::pair<std::string, std::string>> rows;
        for (std::int32_t i = 0; i < registry.Count(); ++i) {
            rows.emplace_back(registry.Get(i, field), registry.GetRegion(i));
        }
        registry.SortBy(static_cast<TSortKey>(key));
        EXPECT_EQ(Column(registry, TField::Region), InsertionSortedIds(rows)) << "key " << key;
    }
}

// A generated register large enough to be sorted on two threads, with many equal keys: a few
// hundred surnames and models, thirty-one years.
Torvel GeneratedRegister(std::uint64_t count) {
    Torvel registry;
    for (std::uint64_t i = 0; i < count; ++i) {
        const bazagen::TEntryValues v = bazagen::EntryValues(11, i);
        registry.Add(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    }
    return registry;
}

// The plain stable sort of the entries by the field, as the reference order.
std::vector<std::uint32_t> PlainStableOrder(const Torvel& registry, TField field) {
    // order[k] is the index of the entry that belongs at position k, the form Reorder takes.
    // Starting from 0, 1, 2 and so on, stable_sort leaves equal entries in their present order.
    // Only the indices move, so the register is the same throughout the comparison.
    std::vector<std::uint32_t> order(static_cast<std::size_t>(registry.Count()));
    std::iota(order.begin(), order.end(), 0U);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return PlainByteLess(registry.View(static_cast<std::int32_t>(a), field),
                             registry.View(static_cast<std::int32_t>(b), field));
    });
    return order;
}

// Every value of every entry, in register order; valid while the register stays as it is.
std::vector<std::string_view> AllValues(const Torvel& registry) {
    std::vector<std::string_view> values;
    for (std::int32_t i = 0; i < registry.Count(); ++i) {
        for (const std::string_view value : registry.Views(i)) {
            values.push_back(value);
        }
    }
    return values;
}

// Each sort starts from the order the one before left, so that equal keys must keep an
// order that is not the order of their memory.
TEST(SortBy, EqualsThePlainStableSortByteForByteOnAGeneratedRegister) {
    Torvel registry = GeneratedRegister(150'000);
    // The copy is put in the reference order after every sort, so as long as the rounds agree,
    // both registers enter the next one with the same order.
    Torvel plain = registry;
    const TField fields[] = {TField::Model, TField::Number, TField::Tex, TField::Surname};
    // Surname is sorted first and last. The second time, the sorts by Model, Tex and Number have
    // rearranged its ties, so the result differs from that of the first round unless those ties
    // come out alike.
    for (const std::int32_t key : {4, 1, 3, 2, 4}) {
        SCOPED_TRACE(key);
        registry.SortBy(static_cast<TSortKey>(key));
        ASSERT_TRUE(plain.Reorder(PlainStableOrder(plain, fields[key - 1])));
        EXPECT_EQ(AllValues(registry), AllValues(plain));
    }
}

// 150,000 keys make up to four parts of 32,768 or more, one for each thread that pays.
TEST(SortOrder, ReportsFromEveryThreadUpToTheWhole) {
    const Torvel registry = GeneratedRegister(150'000);
    std::mutex guard;
    std::set<std::thread::id> threads;
    std::uint64_t last = 0;
    std::uint64_t whole = 0;
    const std::vector<std::uint32_t> order =
        registry.SortOrder(TSortKey::Surname, [&](std::uint64_t done, std::uint64_t total) {
            // The report is called on several threads, so the lock guards the set and both
            // numbers.
            const std::lock_guard lock(guard);
            threads.insert(std::this_thread::get_id());
            // A thread may get the lock after another has reported a higher count, so the largest
            // is kept, not the latest.
            last = std::max(last, done);
            whole = total;
        });
    EXPECT_EQ(order, PlainStableOrder(registry, TField::Surname));
    // Each sorting thread has to report at least once. 150,000 / 32,768 is about 4.6, so four
    // whole parts fit; where WorkThreads() is lower, that number is expected instead.
    EXPECT_EQ(threads.size(), std::min<std::size_t>(WorkThreads(), 4));
    // Without this check, a sort that never reported would pass the next line with both numbers
    // still 0.
    EXPECT_GT(whole, 0U);
    EXPECT_EQ(last, whole);
}

// How the user stops a sort: the report throws, on whichever thread it comes.
TEST(SortOrder, AReportThatThrowsEndsTheSort) {
    const Torvel registry = GeneratedRegister(150'000);
    // With 0 the very first report throws, since an unsigned count is never below it. With 150,000
    // the sort goes on until a report reaches that count, so the exception comes later in the
    // work.
    for (const std::uint64_t stopAt : {std::uint64_t{0}, std::uint64_t{150'000}}) {
        std::atomic<int> reports = 0;
        EXPECT_THROW(registry.SortOrder(TSortKey::Model,
                                        [&](std::uint64_t done, std::uint64_t) {
                                            ++reports;
                                            if (done >= stopAt) {
                                                throw std::runtime_error("stopped");
                                            }
                                        }),
                     std::runtime_error);
        EXPECT_GT(reports.load(), 0);
    }
}

}  // namespace

namespace {

// Sorted by surname, these entries come in the order 1, 3, 2, 0: the two with A keep their order,
// then B, then C.
Torvel FourSurnames() {
    return WithKeys(TField::Surname, {"C", "A", "B", "A"});
}

}  // namespace

TEST(GatheredOrder, IsPutInPlaceAsReorderPutsTheOrder) {
    Torvel registry = FourSurnames();
    Torvel plain = registry;
    const std::vector<std::uint32_t> order = registry.SortOrder(TSortKey::Surname);
    TGatheredOrder gathered = registry.Gather(order);
    // Gathering alone must not move anything; the entries change places only in Reorder.
    EXPECT_EQ(Column(registry, TField::Region), (std::vector<std::string>{"0", "1", "2", "3"}));

    ASSERT_TRUE(registry.Reorder(std::move(gathered)));
    ASSERT_TRUE(plain.Reorder(order));
    EXPECT_EQ(AllValues(registry), AllValues(plain));
    EXPECT_EQ(Column(registry, TField::Region), (std::vector<std::string>{"1", "3", "2", "0"}));
}

// Each list fails in its own way for four entries: 0 given twice with 3 left out, one index short,
// 4 past the end, and no index at all. Gather must take each of them without throwing, and Reorder
// refuses by returning false.
TEST(GatheredOrder, OfNoPermutationChangesNothing) {
    for (const std::vector<std::uint32_t>& order :
         {std::vector<std::uint32_t>{0, 0, 1, 2}, {0, 1, 2}, {0, 1, 2, 4}, {}}) {
        Torvel registry = FourSurnames();
        const std::vector<std::string_view> before = AllValues(registry);
        EXPECT_FALSE(registry.Reorder(registry.Gather(order)));
        EXPECT_EQ(AllValues(registry), before);
    }
    Torvel empty;
    // For a register with no entries the empty list is the one valid permutation, so it is
    // accepted here although four entries refuse it.
    EXPECT_FALSE(empty.Reorder(empty.Gather({5})));
    EXPECT_TRUE(empty.Reorder(empty.Gather({})));
}

// Slots gathered before a change would put back what the change replaced: after any change
// the order is gathered again from the register as it stands, so the result is that of the
// change followed by the plain Reorder.
TEST(GatheredOrder, AfterAChangeIsGatheredAgain) {
    struct TChangeCase {
        const char* name;
        std::function<void(Torvel&)> change;
    };
    const TValueViews other{"M", "", "N", "", "", "Z", "", ""};
    // Put, Set and both assignments keep the count at four, so comparing counts alone would miss
    // them. After Add or Clear the old order is no permutation of the entries any more, and
    // Reorder has to refuse it.
    const std::vector<TChangeCase> cases{
        {"Put", [&](Torvel& r) { r.Put(2, other); }},
        {"Set", [](Torvel& r) { r.SetSurname(1, "Q"); }},
        {"Add", [&](Torvel& r) { r.Add(other); }},
        {"AddNormal", [&](Torvel& r) { r.AddNormal(other); }},
        {"Insert", [&](Torvel& r) { r.Insert(0, other); }},
        {"Delete", [](Torvel& r) { r.Delete(4); }},
        {"Append", [](Torvel& r) { r.Append(FourSurnames()); }},
        {"Clear", [](Torvel& r) { r.Clear(); }},
        {"Reorder",
         [](Torvel& r) {
             r.Reorder(std::vector<std::uint32_t>{3, 2, 1, 0});
         }},
        {"SortBy", [](Torvel& r) { r.SortBy(TSortKey::InspectionYear); }},
        {"copied over",
         [](Torvel& r) {
             const Torvel source = WithKeys(TField::Model, {"a", "b", "c", "d"});
             r = source;
         }},
        {"moved over",
         [](Torvel& r) {
             Torvel replacement = WithKeys(TField::Model, {"a", "b", "c", "d"});
             r = std::move(replacement);
         }},
        {"moved away", [](Torvel& r) { const Torvel taken = std::move(r); }},
    };
    for (const TChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Torvel registry = FourSurnames();
        Torvel plain = FourSurnames();
        const std::vector<std::uint32_t> order = registry.SortOrder(TSortKey::Surname);
        TGatheredOrder gathered = registry.Gather(order);
        c.change(registry);
        c.change(plain);
        // This result may be false: after Clear, four indices do not fit zero entries. Both
        // registers only have to give the same answer and end with the same values.
        const bool reordered = plain.Reorder(order);
        EXPECT_EQ(registry.Reorder(std::move(gathered)), reordered);
        EXPECT_EQ(AllValues(registry), AllValues(plain));
    }
}

// A copy made the same number of changes since holds other entries all the same.
TEST(GatheredOrder, FromAnotherRegisterIsGatheredAgain) {
    // After one change each, the surnames are D, A, B, A here and C, E, B, A in the copy. The
    // order taken from the first is 1, 3, 2, 0, so the copy must end as E, A, B, C: its own
    // entries, though not sorted. Slots of the first register would have given A, A, B, D.
    Torvel registry = FourSurnames();
    Torvel copy = registry;
    registry.SetSurname(0, "D");
    copy.SetSurname(1, "E");
    Torvel plain = copy;
    const std::vector<std::uint32_t> order = registry.SortOrder(TSortKey::Surname);
    ASSERT_TRUE(copy.Reorder(registry.Gather(order)));
    ASSERT_TRUE(plain.Reorder(order));
    EXPECT_EQ(AllValues(copy), AllValues(plain));
}
