/*
 * Stores passwords as "pbkdf2$<iterations>$<salt>$<hash>", with a random 16-byte salt and a
 * 32-byte PBKDF2-HMAC-SHA256 result, both in lower-case hex. Hash builds that text, Parse takes it
 * apart, and Verify derives a result from the candidate password with the stored salt and count
 * and compares it with the stored one.
 */
#include "platform/PasswordHash.h"
#include "platform/Hexa.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

#include "platform/Exception.h"

namespace PasswordHash {
namespace {

constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;

std::string ToHex(const unsigned char* p, size_t n) { return ParaHexa(p, n, true); }

// Accepts only lower-case digits, as ToHex writes them; an odd length or any other character
// fails.
bool FromHex(const std::string& s, std::vector<unsigned char>& out) {
    if (s.size() % 2) return false;
    out.clear();
    for (size_t i = 0; i < s.size(); i += 2) {
        auto nib = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        int h = nib(s[i]), l = nib(s[i + 1]);
        if (h < 0 || l < 0) return false;
        out.push_back(static_cast<unsigned char>(h * 16 + l));
    }
    return true;
}

std::vector<unsigned char> Derive(const std::string& password, const std::vector<unsigned char>& salt,
                                  int iterations, size_t length) {
    std::vector<unsigned char> out(length);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(length),
                          out.data()) != 1)
        throw Exception("Falha ao calcular o resumo da senha");
    return out;
}

struct Parsed {
    int iterations = 0;
    std::vector<unsigned char> salt, hash;
};

bool Parse(const std::string& stored, Parsed& p) {
    // A prefix test, since rfind from position 0 can match only at the start; 7 is the prefix's
    // length.
    if (stored.rfind("pbkdf2$", 0) != 0) return false;
    size_t a = 7, b = stored.find('$', a);
    if (b == std::string::npos) return false;
    size_t c = stored.find('$', b + 1);
    if (c == std::string::npos) return false;
    std::string it = stored.substr(a, b - a);
    // At most nine digits, so stoi cannot overflow int.
    if (it.empty() || it.size() > 9 || it.find_first_not_of("0123456789") != std::string::npos) return false;
    p.iterations = std::stoi(it);
    // A zero count, or an empty salt or hash, is refused.
    return p.iterations > 0 && FromHex(stored.substr(b + 1, c - b - 1), p.salt) && !p.salt.empty() &&
           FromHex(stored.substr(c + 1), p.hash) && !p.hash.empty();
}

} // namespace

std::string Hash(const std::string& password, int iterations) {
    std::vector<unsigned char> salt(SaltBytes);
    if (RAND_bytes(salt.data(), SaltBytes) != 1) throw Exception("Falha ao gerar dados aleatórios");
    auto h = Derive(password, salt, iterations, HashBytes);
    return "pbkdf2$" + std::to_string(iterations) + "$" + ToHex(salt.data(), salt.size()) + "$" +
           ToHex(h.data(), h.size());
}

bool IsHash(const std::string& stored) {
    Parsed p;
    return Parse(stored, p);
}

bool Verify(const std::string& password, const std::string& stored) {
    Parsed p;
    if (!Parse(stored, p)) return false;
    // Derives as many bytes as the stored hash holds, so both buffers have the same length for the
    // comparison.
    auto h = Derive(password, p.salt, p.iterations, p.hash.size());
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return CRYPTO_memcmp(h.data(), p.hash.data(), h.size()) == 0;
}

} // namespace PasswordHash
