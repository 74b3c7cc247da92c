#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"

TEST(Utf8, CountsAndCutsByCharacter) {
    EXPECT_EQ(utf8::Length("ação"), 4u);
    EXPECT_EQ(utf8::Left("ação", 2), "aç");
    EXPECT_EQ(utf8::Mid("pão de queijo", 1, 2), "ão");
    EXPECT_EQ(utf8::Left("ab", 10), "ab");
}

TEST(Utf8, RecodesWindows1252OnlyWhenNeeded) {
    EXPECT_EQ(utf8::FromWin1252("Jos\xE9"), "José");
    EXPECT_EQ(utf8::FromWin1252("José"), "José");  // already UTF-8: unchanged, never twice
    EXPECT_EQ(utf8::FromWin1252("\x80"), "€");
    EXPECT_EQ(utf8::ToWin1252("Café €"), "Caf\xE9 \x80");
    EXPECT_THROW(utf8::ToWin1252("漢"), Exception);
    EXPECT_EQ(utf8::ToWin1252("a漢b", "?"), "a?b");
    EXPECT_EQ(utf8::ToCodePage("ção", "CP850"), "\x87\xC6o");
    EXPECT_FALSE(utf8::IsValid("\xC3("));
    EXPECT_FALSE(utf8::IsValid("\xED\xA0\x80"));  // surrogate
}

// Text from the database or the user can mix UTF-8 with stray Windows-1252
// bytes: only the bytes that are not UTF-8 are recoded.
TEST(Utf8, RecodesOnlyTheBytesThatAreNotUtf8) {
    struct Caso {
        const char* entrada;
        const char* esperado;
    };
    const Caso casos[] = {
        {"P\xC3\xA3o \x96 200g", "Pão – 200g"},
        {"\x93" "Caf\xC3\xA9\x94", "“Café”"},
        {"a\xE9\xE7" "b", "aéçb"},                // a run of two stray bytes
        {"\xC3\xA7\xC3", "çÃ"},                 // a sequence cut at the end
        {"\xE2\x82\xAC \x80", "€ €"},
        {"x\x81y", "x?y"},                         // a byte Windows-1252 does not define
        {"\xED\xA0\x80", "í\xC2\xA0€"},        // a surrogate is not UTF-8: three stray bytes
    };
    for (const Caso& c : casos) {
        std::string r = utf8::FromWin1252(c.entrada);
        EXPECT_EQ(r, c.esperado) << c.entrada;
        EXPECT_TRUE(utf8::IsValid(r));
        EXPECT_EQ(utf8::FromWin1252(r), r);  // never encoded twice
    }
}
