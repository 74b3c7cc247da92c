/*
 * Checks that Hash output is recognised by IsHash and accepted by Verify only for the exact
 * password, including non-ASCII characters. It checks that two hashes of one password differ
 * because of the salt, and that malformed strings are refused by both IsHash and Verify. It also
 * checks that Verify accepts a key derived by the openssl command line tool from the same
 * password, salt and iteration count.
 */
#include "platform/PasswordHash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

TEST(PasswordHash, HashesAndVerifies) {
    const std::string h = PasswordHash::Hash("s3nh@ção", 1000);
    EXPECT_TRUE(PasswordHash::IsHash(h));
    EXPECT_TRUE(PasswordHash::Verify("s3nh@ção", h));
    EXPECT_FALSE(PasswordHash::Verify("s3nh@çãO", h));
    EXPECT_NE(PasswordHash::Hash("x", 1000), PasswordHash::Hash("x", 1000));  // salted
    for (const char* notHash : {"", "abc", "pbkdf2$", "pbkdf2$10$zz$00", "pbkdf2$-1$00$00", "pbkdf2$10$$00"}) {
        EXPECT_FALSE(PasswordHash::IsHash(notHash)) << notHash;
        EXPECT_FALSE(PasswordHash::Verify(notHash, notHash)) << notHash;
    }
}

TEST(PasswordHash, MatchesOpenSslCommandLine) {
    // The database scripts compute the same hash with the openssl tool.
    const std::string salt = "000102030405060708090a0b0c0d0e0f";
    const std::string cmd =
        "openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt pass:segredo -kdfopt hexsalt:" + salt +
        " -kdfopt iter:1000 PBKDF2 2>/dev/null";
    // pclose is the deleter, so the pipe is closed and the child reaped even when an ASSERT
    // returns early.
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    ASSERT_TRUE(p);
    char buf[256] = {};
    ASSERT_TRUE(fgets(buf, sizeof buf, p.get()));
    std::string hex;
    // Keeps only hex digits, lowercased, so the trailing newline and any separators the tool
    // prints drop out of the key.
    for (char* c = buf; *c; ++c)
        if (isxdigit(static_cast<unsigned char>(*c))) hex += static_cast<char>(tolower(*c));
    // The stored form is pbkdf2, iteration count, hex salt and hex key, joined by dollar signs.
    EXPECT_TRUE(PasswordHash::Verify("segredo", "pbkdf2$1000$" + salt + "$" + hex)) << hex;
}
