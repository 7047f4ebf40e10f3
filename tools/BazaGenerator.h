/*
 * Builds each entry by drawing from fixed word lists with a small generator started afresh for
 * that entry. AppendLines calls EntryValues for each index, and EntryValues passes one TRandom by
 * reference through Pick, Number and Address, so every draw shifts the ones after it. The lists
 * are converted to Windows-1251 once, on first use, and are only read afterwards; later code can
 * therefore treat one byte as one letter. The order of draws and the content, order and length of
 * the lists all shape the output: changing any of them gives a different register for the same
 * seed.
 */
#pragma once

// Realistic registers of any size for benchmarks and trials: "baza.txt" lines in
// Windows-1251, the same for the same seed on every machine and library version. Entry i
// depends on the seed and i alone, so any entry can be made without the ones before it.
//
// The values are in the form the register stores (models and numbers in capitals, names and
// addresses with capitalised words), the first seven are single words and every value fits
// the fields of "typefile", so a file written from them reads back unchanged.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bazagen {

// The slots are model, colour, number, region, year, surname, first name and address, in that
// order. AppendLines loops over this count, so a field added here also needs a value in the
// initialiser in EntryValues, or its slot stays an empty string.
inline constexpr std::size_t kValueCount = 8;
using TEntryValues = std::array<std::string, kValueCount>;

namespace detail {

// SplitMix64: small, fast and fully specified, unlike the std:: distributions.
class TRandom {
public:
    // Any seed works, zero included, because Next moves the state on before mixing it.
    explicit TRandom(std::uint64_t seed) : state_(seed) {}

    // The state advances by an odd constant modulo 2^64, so it visits every 64-bit value before
    // repeating. The shifts and multiplications scramble a copy in z; the state keeps the plain
    // sum.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Gives 0 to bound - 1, so bound must not be zero. The remainder is taken in 64 bits and
    // narrowed afterwards, which keeps the result the same where size_t has 32 bits.
    std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }

    // True with a chance of one in `odds`.
    bool OneIn(std::size_t odds) { return Below(odds) == 0; }

private:
    std::uint64_t state_;
};

// The word lists are written in UTF-8 for the reader and held in Windows-1251. They use
// ASCII and the Cyrillic letters А..я, Ё and ё only.
inline std::string ToCp1251(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
        // pass the ASCII test below.
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // ASCII is the same in both encodings. A lead byte at the very end is copied as it is, so
        // the read of the second byte never runs past the view.
        if (lead < 0x80 || i + 1 == utf8.size()) {
            out += static_cast<char>(lead);
            continue;
        }
        // Joins five bits of the lead byte with six of the next, which ++i also consumes. Б is D0
        // 91, so 0x10 << 6 | 0x11 gives 0x0411. Longer UTF-8 sequences are not handled.
        const unsigned code =
            ((lead & 0x1FU) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3FU);
        // Ё and ё lie outside the unbroken run of the other letters in both encodings, so each
        // needs its own case.
        if (code == 0x0401) {
            out += static_cast<char>(0xA8);
        } else if (code == 0x0451) {
            out += static_cast<char>(0xB8);
        } else {
            // А..я is one run of 64 letters in the same order on both sides: 0x0410 becomes 0xC0,
            // 0x0411 becomes 0xC1 and 0x044F becomes 0xFF.
            out += static_cast<char>(0xC0 + (code - 0x0410));
        }
    }
    return out;
}

inline std::vector<std::string> Words(std::initializer_list<std::string_view> utf8) {
    std::vector<std::string> words;
    words.reserve(utf8.size());
    for (const auto word : utf8) {
        words.push_back(ToCp1251(word));
    }
    return words;
}

// No list may be empty, since Pick takes a remainder by its size. Lists other than towns and
// streets must hold words without blanks, because a blank is what separates values in a line;
// hyphens join the parts instead, and outside the models the part after a hyphen is in small
// letters.
struct TWordLists {
    std::vector<std::string> models = Words({
        "ВАЗ-2107",        "ВАЗ-21099",     "ВАЗ-2110",        "ВАЗ-2114",
        "LADA-GRANTA",     "LADA-VESTA",    "LADA-LARGUS",     "ГАЗ-3110",
        "ГАЗ-3302",        "УАЗ-469",       "УАЗ-ПАТРИОТ",     "КАМАЗ-5320",
        "МОСКВИЧ-2141",    "ЗИЛ-130",       "ПАЗ-3205",        "TOYOTA-COROLLA",
        "TOYOTA-CAMRY",    "KIA-RIO",       "HYUNDAI-SOLARIS", "RENAULT-LOGAN",
        "VOLKSWAGEN-POLO", "SKODA-OCTAVIA", "MERCEDES-E200",   "BMW-320I",
        "FORD-FOCUS",      "NISSAN-ALMERA", "CHEVROLET-NIVA",  "MITSUBISHI-LANCER",
        "OPEL-ASTRA",      "DAEWOO-NEXIA",
    });
    std::vector<std::string> colours = Words({
        "Белый",
        "Чёрный",
        "Серебристый",
        "Серый",
        "Красный",
        "Синий",
        "Зелёный",
        "Бежевый",
        "Коричневый",
        "Жёлтый",
        "Вишнёвый",
        "Голубой",
        "Серебристо-голубой",
        "Тёмно-синий",
        "Тёмно-зелёный",
        "Золотистый",
        "Оранжевый",
        "Фиолетовый",
        "Мокрый-асфальт",
        "Кварц",
    });
    std::vector<std::string> surnames = Words({
        "Иванов",
        "Смирнов",
        "Кузнецов",
        "Попов",
        "Васильев",
        "Петров",
        "Соколов",
        "Михайлов",
        "Новиков",
        "Фёдоров",
        "Морозов",
        "Волков",
        "Алексеев",
        "Лебедев",
        "Семёнов",
        "Егоров",
        "Павлов",
        "Козлов",
        "Степанов",
        "Николаев",
        "Орлов",
        "Андреев",
        "Макаров",
        "Никитин",
        "Захаров",
        "Зайцев",
        "Соловьёв",
        "Борисов",
        "Яковлев",
        "Григорьев",
        "Романов",
        "Воробьёв",
        "Сергеев",
        "Кузьмин",
        "Фролов",
        "Александров",
        "Дмитриев",
        "Королёв",
        "Гусев",
        "Киселёв",
        "Ильин",
        "Максимов",
        "Поляков",
        "Сорокин",
        "Виноградов",
        "Ковалёв",
        "Белов",
        "Медведев",
        "Антонов",
        "Тарасов",
        "Жуков",
        "Баранов",
        "Филиппов",
        "Комаров",
        "Давыдов",
        "Беляев",
        "Герасимов",
        "Богданов",
        "Осипов",
        "Сидоров",
        "Матвеев",
        "Титов",
        "Марков",
        "Миронов",
        "Крылов",
        "Куликов",
        "Карпов",
        "Власов",
        "Мельников",
        "Денисов",
        "Гаврилов",
        "Тихонов",
        "Казаков",
        "Афанасьев",
        "Данилов",
        "Савельев",
        "Тимофеев",
        "Фомин",
        "Чернов",
        "Абрамов",
        "Мартынов",
        "Ефимов",
        "Щербаков",
        "Назаров",
        "Калинин",
        "Исаев",
        "Чернышёв",
        "Быков",
        "Маслов",
        "Родионов",
        "Коновалов",
        "Лазарев",
        "Воронин",
        "Климов",
        "Филатов",
        "Пономарёв",
        "Голубев",
        "Кудрявцев",
        "Прохоров",
        "Наумов",
        "Ёлкин",
        "Алёшин",
        "Константинопольский",
        "Петров-водкин",
        "Муравьёв-апостол",
    });
    std::vector<std::string> maleNames = Words({
        "Александр",  "Сергей",    "Дмитрий", "Андрей",  "Алексей",  "Максим",
        "Евгений",    "Иван",      "Михаил",  "Николай", "Владимир", "Артём",
        "Павел",      "Юрий",      "Олег",    "Виктор",  "Игорь",    "Роман",
        "Константин", "Станислав", "Пётр",    "Фёдор",   "Григорий", "Василий",
    });
    std::vector<std::string> femaleNames = Words({
        "Елена",
        "Татьяна",
        "Наталья",
        "Ольга",
        "Ирина",
        "Светлана",
        "Анна",
        "Мария",
        "Екатерина",
        "Юлия",
        "Людмила",
        "Галина",
        "Анастасия",
        "Марина",
        "Валентина",
        "Алёна",
        "Дарья",
        "Ксения",
    });
    // Blanks are allowed here and in the streets because the address is the last value of a line,
    // so nothing after it has to be told apart.
    std::vector<std::string> towns = Words({
        "Г. Москва",
        "Г. Зеленоград",
        "Г. Подольск",
        "Г. Химки",
        "Г. Мытищи",
        "Г. Люберцы",
        "Г. Красногорск",
        "Г. Балашиха",
        "Г. Одинцово",
        "Г. Королёв",
        "Г. Сергиев Посад",
        "Г. Наро-фоминск",
        "Пос. Новые Дома",
        "Дер. Большое Покровское",
        "С. Ильинское",
    });
    std::vector<std::string> streets = Words({
        "Ленина",          "Пушкина",
        "Гагарина",        "Мира",
        "Советская",       "Садовая",
        "Центральная",     "Молодёжная",
        "Школьная",        "Лесная",
        "Новая",           "Набережная",
        "Заводская",       "Октябрьская",
        "Комсомольская",   "Первомайская",
        "Красноармейская", "Профсоюзная",
        "Мичуринская",     "Большая Черёмушкинская",
        "Маршала Жукова",  "Вернадского",
        "Строителей",      "Космонавтов",
        "Железнодорожная", "Краснопресненская",
        "Кутузовская",     "Полевая",
        "Победы",          "Чкалова",
    });
    std::vector<std::string> streetKinds = Words({"Ул.", "Пр.", "Пер.", "Б-р", "Ш."});
    std::string house = ToCp1251("Д.");
    std::string flat = ToCp1251("Кв.");
    std::string corpus = ToCp1251("Корп.");
    // Converted as one string so that each byte is a whole letter and Number can index it
    // directly; in UTF-8 an index could land on half a letter.
    std::string plateLetters = ToCp1251("АВЕКМНОРСТУХ");
    // Digits are the same in both encodings, so these skip Words.
    std::vector<std::string> regions{"77",  "97", "99", "177", "197", "199", "777", "797",
                                     "799", "50", "90", "150", "190", "750", "78",  "47",
                                     "69",  "40", "71", "62",  "33",  "76",  "23",  "16"};
};

// The static is built on the first call, with initialisation guarded by the language if threads
// race for it. References handed out by Pick stay valid until the program ends.
inline const TWordLists& Lists() {
    static const TWordLists lists;
    return lists;
}

// Costs exactly one draw and returns a reference into the list, not a copy.
inline const std::string& Pick(TRandom& random, const std::vector<std::string>& list) {
    return list[random.Below(list.size())];
}

// One letter, three digits, two letters, as in А123ВЕ. Each draw stands in its own statement,
// which fixes their order; joined in one expression with +, the operands could be evaluated in an
// order that varies between compilers.
inline std::string Number(TRandom& random, const std::string& letters) {
    std::string number;
    number += letters[random.Below(letters.size())];
    for (int i = 0; i < 3; ++i) {
        number += static_cast<char>('0' + random.Below(10));
    }
    number += letters[random.Below(letters.size())];
    number += letters[random.Below(letters.size())];
    return number;
}

inline std::string Address(TRandom& random, const TWordLists& lists) {
    std::string address = Pick(random, lists.towns);
    address += ", ";
    address += Pick(random, lists.streetKinds);
    address += ' ';
    address += Pick(random, lists.streets);
    address += ", ";
    address += lists.house;
    address += ' ';
    // Below starts at zero, so adding 1 gives houses 1 to 150; the parts below give 1 to 6 and 1
    // to 400 in the same way.
    address += std::to_string(1 + random.Below(150));
    if (random.OneIn(5)) {
        address += ", " + lists.corpus + ' ' + std::to_string(1 + random.Below(6));
    }
    // Negated, so three addresses in four have this part.
    if (!random.OneIn(4)) {
        address += ", " + lists.flat + ' ' + std::to_string(1 + random.Below(400));
    }
    return address;
}

}  // namespace detail

// The eight values of entry `index` of the register made from `seed`, in field order.
inline TEntryValues EntryValues(std::uint64_t seed, std::uint64_t index) {
    const detail::TWordLists& lists = detail::Lists();
    // Scrambling the seed first keeps neighbouring seeds from giving closely related entries. The
    // multiplier is odd, so the product modulo 2^64 differs for every index, and no two entries of
    // a register start from the same state.
    detail::TRandom random(detail::TRandom(seed).Next() ^ (index * 0xD1B54A32D192ED03ULL));
    const bool female = random.OneIn(3);
    std::string surname = detail::Pick(random, lists.surnames);
    // The extra draw happens for women only; nine in ten of them get the ending and the rest keep
    // the surname as listed.
    if (female && random.Below(10) < 9) {
        surname += static_cast<char>(0xE0);  // а
    }
    // Elements of a braced list are evaluated left to right, so the draws follow field order on
    // every compiler. The year falls between 1995 and 2025.
    TEntryValues values{
        detail::Pick(random, lists.models),
        detail::Pick(random, lists.colours),
        detail::Number(random, lists.plateLetters),
        detail::Pick(random, lists.regions),
        std::to_string(1995 + random.Below(31)),
        std::move(surname),
        detail::Pick(random, female ? lists.femaleNames : lists.maleNames),
        detail::Address(random, lists),
    };
    // About one entry in forty lacks one of its values.
    if (random.OneIn(40)) {
        // Done after all other draws, so a gap leaves the other seven values as they would have
        // been.
        values[random.Below(kValueCount)].clear();
    }
    return values;
}

// Appends the "baza.txt" lines of entries 0 to count - 1: values joined by single blanks,
// each line ended by a carriage return and a line feed.
inline void AppendLines(std::string& out, std::uint64_t seed, std::uint64_t count,
                        std::uint64_t first = 0) {
    // With first = 5 and count = 3 this makes entries 5, 6 and 7. The sum first + count must fit
    // in 64 bits.
    for (std::uint64_t i = first; i < first + count; ++i) {
        const TEntryValues values = EntryValues(seed, i);
        for (std::size_t v = 0; v < kValueCount; ++v) {
            if (v > 0) {
                // Added even beside an empty value, so a missing one shows as two blanks in a row,
                // or as a blank at the start or end of the line, and the later values keep their
                // positions.
                out += ' ';
            }
            out += values[v];
        }
        out += "\r\n";
    }
}

}  // namespace bazagen
