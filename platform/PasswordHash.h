#pragma once
// Passwords that are only compared are kept as salted PBKDF2-HMAC-SHA256
// hashes, as the text "pbkdf2$iterations$salt$hash" (salt and hash in
// lowercase hex).
#include <string>

namespace PasswordHash {

constexpr int DefaultIterations = 100000;

std::string Hash(const std::string& password, int iterations = DefaultIterations);
// True when `stored` is a hash in the form above.
bool IsHash(const std::string& stored);
// Compares in constant time; false for anything that is not a hash.
bool Verify(const std::string& password, const std::string& stored);

} // namespace PasswordHash
