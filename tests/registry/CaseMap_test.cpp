#include <gtest/gtest.h>

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <optional>
#include <random>
#include <string>

#include "common/Cp1251Literal.h"
#include "registry/CaseMap.h"

namespace {

// The system's own view of Windows-1251: glibc's iconv for the code page and the case
// mapping of a UTF-8 locale for the characters.
class SystemCp1251 {
public:
    SystemCp1251()
        : toWide_(iconv_open("WCHAR_T", "WINDOWS-1251")),
          fromWide_(iconv_open("WINDOWS-1251", "WCHAR_T")),
          locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {}
    ~SystemCp1251() {
        iconv_close(toWide_);
        iconv_close(fromWide_);
        freelocale(locale_);
    }
    SystemCp1251(const SystemCp1251&) = delete;
    SystemCp1251& operator=(const SystemCp1251&) = delete;

    bool Ready() const {
        return toWide_ != kFailed && fromWide_ != kFailed &&
               locale_ != static_cast<locale_t>(nullptr);
    }

    std::optional<wchar_t> ToWide(unsigned char byte) {
        char in = static_cast<char>(byte);
        wchar_t out = 0;
        if (!Convert(toWide_, &in, 1, reinterpret_cast<char*>(&out), sizeof out)) {
            return std::nullopt;
        }
        return out;
    }

    std::optional<unsigned char> FromWide(wchar_t wide) {
        char out = 0;
        if (!Convert(fromWide_, reinterpret_cast<char*>(&wide), sizeof wide, &out, 1)) {
            return std::nullopt;
        }
        return static_cast<unsigned char>(out);
    }

    // Upper- or lower-cases one byte the way the system would; a byte with no character, or
    // whose partner has no byte in the code page, stays as it is.
    unsigned char Map(unsigned char byte, bool upper) {
        const auto wide = ToWide(byte);
        if (!wide) {
            return byte;
        }
        const wint_t mapped = upper ? towupper_l(static_cast<wint_t>(*wide), locale_)
                                    : towlower_l(static_cast<wint_t>(*wide), locale_);
        return FromWide(static_cast<wchar_t>(mapped)).value_or(byte);
    }

private:
    static inline const iconv_t kFailed = reinterpret_cast<iconv_t>(-1);

    static bool Convert(iconv_t cd, char* in, std::size_t inSize, char* out, std::size_t outSize) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        return iconv(cd, &in, &inSize, &out, &outSize) != static_cast<std::size_t>(-1) &&
               inSize == 0;
    }

    iconv_t toWide_;
    iconv_t fromWide_;
    locale_t locale_;
};

TEST(CaseMap, AgreesWithTheSystemOnEveryByte) {
    SystemCp1251 system;
    ASSERT_TRUE(system.Ready()) << "iconv or the C.UTF-8 locale is missing";
    int letterPairs = 0;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const unsigned char upper = system.Map(byte, true);
        const unsigned char lower = system.Map(byte, false);
        EXPECT_EQ(static_cast<unsigned char>(UpperChar(static_cast<char>(byte))), upper)
            << "upper-casing byte " << b;
        EXPECT_EQ(static_cast<unsigned char>(LowerChar(static_cast<char>(byte))), lower)
            << "lower-casing byte " << b;
        letterPairs += upper != byte ? 1 : 0;
    }
    // 26 Latin, 32 Cyrillic А..Я and 15 more Cyrillic small letters: a system whose locale
    // knows no Cyrillic would agree with a Latin-only table and prove nothing.
    EXPECT_EQ(letterPairs, 26 + 32 + 15);
}

TEST(CaseMap, TestLiteralsAgreeWithTheSystemCodePage) {
    SystemCp1251 system;
    ASSERT_TRUE(system.Ready());
    for (int b = 0; b < 256; ++b) {
        const auto wide = system.ToWide(static_cast<unsigned char>(b));
        if (!wide) {
            continue;
        }
        std::string utf8;
        const auto code = static_cast<char32_t>(*wide);
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            utf8 += static_cast<char>(0xC0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | (code >> 12));
            utf8 += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
        EXPECT_EQ(Cp1251(utf8), std::string(1, static_cast<char>(b))) << "byte " << b;
    }
}

TEST(CaseMap, TestLiteralsRefuseWhatTheCodePageLacks) {
    EXPECT_THROW(Cp1251("中"), std::invalid_argument);
    EXPECT_THROW(Cp1251("\xD0"), std::invalid_argument);  // a sequence cut short
    EXPECT_THROW(Cp1251("\x80"), std::invalid_argument);  // a continuation byte alone
    EXPECT_EQ("№ €"_cp1251, "\xB9 \x88");
}

// The mappings take sixteen bytes at a time where the code page lets them, and fall back to
// the tables where it does not: both ways must give what the tables give, byte for byte, at
// every length and wherever the blanks and the scattered letters (0x80..0xBF) fall; the same
// for the forms that map a short text in one step.
TEST(CaseMap, MappingsGiveWhatTheTablesGive) {
    const auto byTable = [](std::string_view text, bool capitalize) {
        std::string out;
        unsigned char before = ' ';
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            const bool capital = !capitalize || before == ' ';
            out += static_cast<char>(capital ? casemap::kTables.upper[byte]
                                             : casemap::kTables.lower[byte]);
            before = byte;
        }
        return out;
    };
    std::mt19937 random(1251);
    for (int round = 0; round < 20000; ++round) {
        const bool withScattered = round % 4 == 0;
        std::string text(random() % 70, ' ');
        for (char& c : text) {
            const unsigned draw = random() % 256;
            const bool blank = random() % 6 == 0;
            const bool scattered = draw >= 0x80 && draw < 0xC0;
            c = blank || (scattered && !withScattered) ? ' ' : static_cast<char>(draw);
        }
        std::string upper(text.size(), '\0');
        std::string capitalized(text.size(), '\0');
        UpperCaseInto(text, upper.data());
        CapitalizeInto(text, capitalized.data());
        ASSERT_EQ(upper, byTable(text, false)) << ::testing::PrintToString(text);
        ASSERT_EQ(capitalized, byTable(text, true)) << ::testing::PrintToString(text);

        // The roomy forms read sixteen bytes past a short text (here bytes of every kind) and
        // must leave what follows the text in `out` as it was.
        std::string roomyText = text + std::string(16, '\0');
        for (std::size_t i = text.size(); i < roomyText.size(); ++i) {
            roomyText[i] = static_cast<char>(random() % 256);
        }
        const std::string_view roomy(roomyText.data(), text.size());
        const std::string filler(text.size() + 16, '\xA8');
        for (const bool capitalize : {false, true}) {
            std::string out = filler;
            (capitalize ? CapitalizeRoomy : UpperCaseRoomy)(roomy, out.data());
            ASSERT_EQ(out.substr(0, text.size()), byTable(text, capitalize))
                << ::testing::PrintToString(text);
            ASSERT_EQ(out.substr(text.size()), filler.substr(text.size()));
        }
    }
}

// Every byte of the code page at every place of texts of every length up to fifty (around the
// sixteen bytes mapped at once, and twice that), after a blank and after a letter, mapped by
// every form as the tables map it.
TEST(CaseMap, EveryByteAtEveryPlaceMapsAsTheTablesMapIt) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<char>(b);
        for (std::size_t size = 1; size <= 50; ++size) {
            for (std::size_t at = 0; at < size; ++at) {
                for (const char before : {' ', 'x'}) {
                    std::string text(size, 'q');
                    if (at > 0) {
                        text[at - 1] = before;
                    }
                    text[at] = byte;
                    const auto capital = static_cast<char>(casemap::kTables.upper[b]);
                    const auto small = static_cast<char>(casemap::kTables.lower[b]);
                    const char capitalized = at == 0 || before == ' ' ? capital : small;

                    std::string out(size + 16, '\x01');
                    UpperCaseInto(text, out.data());
                    ASSERT_EQ(out[at], capital) << b << " " << size << " " << at;
                    CapitalizeInto(text, out.data());
                    ASSERT_EQ(out[at], capitalized) << b << " " << size << " " << at;

                    const std::string roomyText = text + std::string(16, byte);
                    const std::string_view roomy(roomyText.data(), size);
                    out.assign(size + 16, '\x01');
                    UpperCaseRoomy(roomy, out.data());
                    ASSERT_EQ(out[at], capital) << b << " " << size << " " << at;
                    CapitalizeRoomy(roomy, out.data());
                    ASSERT_EQ(out[at], capitalized) << b << " " << size << " " << at;
                    ASSERT_EQ(out.substr(size), std::string(16, '\x01'));
                }
            }
        }
    }
}

TEST(CaseMap, WholeTextsMapByteForByte) {
    EXPECT_EQ(UpperCase("ваз-2107 ёлка ґ abc"_cp1251), "ВАЗ-2107 ЁЛКА Ґ ABC"_cp1251);
    EXPECT_EQ(LowerCase("ВАЗ-2107 ЁЛКА Ґ ABC"_cp1251), "ваз-2107 ёлка ґ abc"_cp1251);
    EXPECT_EQ(UpperCase(""), "");
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(UpperCase(withNul), std::string("A\0B", 3));
}

}  // namespace
