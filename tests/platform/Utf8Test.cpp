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
