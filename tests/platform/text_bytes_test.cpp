#include "platform/text_bytes.h"

#include "support/byte_strings.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using platform::bytesFromDisplay;
using platform::textForDisplay;

struct TextCase {
    const char* what;
    std::string bytes;
    std::u16string shown;
};

class TextBytesTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextBytesTest, ShowsTheBytesAndGivesThemBack)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(textForDisplay(c.bytes), c.shown) << c.what;
    EXPECT_EQ(hexBytes(bytesFromDisplay(c.shown)), hexBytes(c.bytes)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextBytesTest,
    ::testing::Values(
        TextCase{"empty", "", u""}, TextCase{"ascii", "q3dm17 +set a 1", u"q3dm17 +set a 1"},
        TextCase{"control characters are ascii too", "a\tb\r\n", u"a\tb\r\n"},
        TextCase{"utf-8", "caf\xC3\xA9", u"caf\u00E9"},
        TextCase{"utf-8 beyond the basic plane", "gg \xF0\x9F\x98\x80", u"gg \U0001F600"},
        TextCase{"cp1252 letter", "caf\xE9", u"caf\u00E9\u034F"},
        TextCase{"cp1252 quotes and euro", "\x93Hi\x94 \x80",
                 u"\u201C\u034FHi\u201D\u034F \u20AC\u034F"},
        TextCase{"byte cp1252 has no character for", "a\x81z", u"a\u0081\u034Fz"},
        TextCase{"utf-8 and cp1252 in one", "\xC3\xA9t\xE9", u"\u00E9t\u00E9\u034F"},
        TextCase{"a sequence cut short", "\xE2\x82", u"\u00E2\u034F\u201A\u034F"},
        TextCase{"a sequence cut by ascii", "\xE2\x82x", u"\u00E2\u034F\u201A\u034Fx"},
        TextCase{"overlong slash", "\xC0\xAF", u"\u00C0\u034F\u00AF\u034F"},
        TextCase{"encoded surrogate", "\xED\xA0\x80", u"\u00ED\u034F\u00A0\u034F\u20AC\u034F"},
        TextCase{"past the last code point", "\xF4\x90\x80\x80",
                 u"\u00F4\u034F\u0090\u034F\u20AC\u034F\u20AC\u034F"},
        TextCase{"the mark after ascii stays a mark", "e\xCD\x8F", u"e\u034F"},
        TextCase{"the mark after a utf-8 letter goes as its bytes", "\xC3\xA9\xCD\x8F",
                 u"\u00E9\u00CD\u034F\u008F\u034F"},
        TextCase{"the mark after a cp1252 letter stays a mark", "\xE9\xCD\x8F",
                 u"\u00E9\u034F\u034F"}),
    CaseName());

struct TypedCase {
    const char* what;
    std::u16string typed;
    std::string bytes;
};

class TypedTextTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedTextTest, IsUtf8)
{
    EXPECT_EQ(hexBytes(bytesFromDisplay(GetParam().typed)), hexBytes(GetParam().bytes))
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedTextTest,
                         ::testing::Values(TypedCase{"a letter", u"caf\u00E9", "caf\xC3\xA9"},
                                           TypedCase{"a cp1252 character", u"\u201Cok\u201D",
                                                     "\xE2\x80\x9Cok\xE2\x80\x9D"},
                                           TypedCase{"a mark alone", u"\u034F", "\xCD\x8F"},
                                           TypedCase{"a mark after a letter no byte shows as",
                                                     u"\u0100\u034F", "\xC4\x80\xCD\x8F"},
                                           TypedCase{"half a surrogate pair", u"a\xD800z",
                                                     "a\xEF\xBF\xBDz"}),
                         CaseName());

TEST(ByteCharactersTest, EachByteHasItsOwnCharacter)
{
    std::set<char16_t> seen;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        char16_t shown = platform::characterForByte(static_cast<unsigned char>(byte));
        EXPECT_TRUE(seen.insert(shown).second) << byte;
        EXPECT_EQ(platform::byteForCharacter(shown), byte);
    }
    int characters = 0;
    for (char32_t c = 0; c <= 0xFFFF; ++c)
        characters += platform::byteForCharacter(char16_t(c)) >= 0;
    EXPECT_EQ(characters, 128) << "no other character stands for a byte";
    EXPECT_EQ(platform::characterForByte(0xE9), u'\u00E9');
    EXPECT_EQ(platform::characterForByte(0x92), u'\u2019');
}

bool isHighHalf(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowHalf(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

TEST(TextBytesRoundTripTest, EveryByteStringComesBack)
{
    for (const std::string& bytes : randomByteStrings(5000, 20240611)) {
        std::u16string shown = textForDisplay(bytes);
        ASSERT_EQ(hexBytes(bytesFromDisplay(shown)), hexBytes(bytes));
        for (size_t i = 0; i < shown.size(); ++i) {
            bool pairedHigh =
                isHighHalf(shown[i]) && i + 1 < shown.size() && isLowHalf(shown[i + 1]);
            bool pairedLow = isLowHalf(shown[i]) && i > 0 && isHighHalf(shown[i - 1]);
            bool half = isHighHalf(shown[i]) || isLowHalf(shown[i]);
            ASSERT_TRUE(!half || pairedHigh || pairedLow)
                << "no half surrogate pair for " << hexBytes(bytes);
        }
    }
}

} // namespace
