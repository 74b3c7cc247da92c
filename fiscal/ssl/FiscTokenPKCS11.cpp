// The key of a token is an RSA key whose private operation is the token's:
// OpenSSL 3 still takes such a key through its RSA method interface.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "fiscal/ssl/FiscTokenPKCS11.h"

#include <openssl/bn.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <p11-kit/p11-kit.h>
#include <p11-kit/pkcs11.h>

#include <functional>
#include <mutex>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "platform/Hexa.h"

// Holds the null-terminated module array from p11-kit; when loading fails it stays null, and
// ParaCadaToken's `m && *m` test then visits nothing.
struct TTokensPKCS11::TModulos {
    CK_FUNCTION_LIST** Lista = nullptr;
};

namespace {

// Slots asked of each module at once; a module with more slots present gets CKR_BUFFER_TOO_SMALL
// from C_GetSlotList and is passed over by the `continue`.
constexpr CK_ULONG kMaxSlots = 64;
// A single C_FindObjects call fills this many handles, so at most 256 certificates of one token
// are listed.
constexpr CK_ULONG kMaxObjetos = 256;

// PKCS#11 label and serial fields are fixed-width, padded with blanks and not NUL-terminated: the
// full width is read and trimmed before any comparison.
std::string Aparado(const CK_UTF8CHAR* texto, size_t n) {
    return fiscstr::Trim(std::string_view(reinterpret_cast<const char*>(texto), n));
}

// The four low bytes of the code, most significant first, go through ParaHexa; CKR_PIN_INCORRECT
// (0xA0) gives the bytes 00 00 00 A0.
std::string Codigo(CK_RV rv) {
    const unsigned char b[4] = {static_cast<unsigned char>(rv >> 24), static_cast<unsigned char>(rv >> 16),
                                static_cast<unsigned char>(rv >> 8), static_cast<unsigned char>(rv)};
    return ParaHexa(b, 4);
}

std::string NaoEncontrado(const TCertificadoNoToken& c) {
    return "Token \"" + c.Token + "\" não encontrado. Verifique se o token ou cartão está conectado.";
}

// A read-only session closed with its scope; when C_OpenSession fails H stays invalid, Aberta is
// false and the destructor closes nothing.
class TSessao {
public:
    TSessao(CK_FUNCTION_LIST* f, CK_SLOT_ID slot) : F(f) {
        if (F->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &H) != CKR_OK) H = CK_INVALID_HANDLE;
    }
    ~TSessao() {
        if (H != CK_INVALID_HANDLE) F->C_CloseSession(H);
    }
    TSessao(const TSessao&) = delete;
    TSessao& operator=(const TSessao&) = delete;
    bool Aberta() const { return H != CK_INVALID_HANDLE; }

    // Two calls: the first, with no buffer, returns the length, and the second fills the buffer;
    // an error or CK_UNAVAILABLE_INFORMATION yields an empty string, and the length the token
    // reports last is the one kept.
    std::string Atributo(CK_OBJECT_HANDLE o, CK_ATTRIBUTE_TYPE tipo) const {
        CK_ATTRIBUTE a{tipo, nullptr, 0};
        if (F->C_GetAttributeValue(H, o, &a, 1) != CKR_OK || a.ulValueLen == CK_UNAVAILABLE_INFORMATION) return {};
        std::string valor(a.ulValueLen, '\0');
        a.pValue = valor.data();
        if (F->C_GetAttributeValue(H, o, &a, 1) != CKR_OK) return {};
        valor.resize(a.ulValueLen);
        return valor;
    }

    // Only X.509 certificate objects match; C_FindObjectsFinal runs even after a failed
    // C_FindObjects so the session can search again, and any failure yields an empty list.
    std::vector<CK_OBJECT_HANDLE> Certificados() const {
        CK_OBJECT_CLASS classe = CKO_CERTIFICATE;
        CK_CERTIFICATE_TYPE tipo = CKC_X_509;
        CK_ATTRIBUTE filtro[] = {{CKA_CLASS, &classe, sizeof classe}, {CKA_CERTIFICATE_TYPE, &tipo, sizeof tipo}};
        std::vector<CK_OBJECT_HANDLE> objetos(kMaxObjetos);
        CK_ULONG n = 0;
        if (F->C_FindObjectsInit(H, filtro, 2) != CKR_OK) return {};
        if (F->C_FindObjects(H, objetos.data(), kMaxObjetos, &n) != CKR_OK) n = 0;
        F->C_FindObjectsFinal(H);
        objetos.resize(n);
        return objetos;
    }

    CK_FUNCTION_LIST* F;
    CK_SESSION_HANDLE H = CK_INVALID_HANDLE;
};

using TVisita = std::function<void(CK_FUNCTION_LIST*, CK_SLOT_ID, const CK_TOKEN_INFO&)>;

// Every initialised token present that demands a login.
void ParaCadaToken(CK_FUNCTION_LIST** modulos, const TVisita& visita) {
    for (CK_FUNCTION_LIST** m = modulos; m && *m; ++m) {
        CK_SLOT_ID slots[kMaxSlots];
        CK_ULONG n = kMaxSlots;
        if ((*m)->C_GetSlotList(CK_TRUE, slots, &n) != CKR_OK) continue;
        for (CK_ULONG i = 0; i < n; ++i) {
            CK_TOKEN_INFO info{};
            if ((*m)->C_GetTokenInfo(slots[i], &info) != CKR_OK) continue;
            // Uninitialised tokens and tokens without a login are skipped, which leaves out a
            // token's trust lists.
            if (!(info.flags & CKF_TOKEN_INITIALIZED) || !(info.flags & CKF_LOGIN_REQUIRED)) continue;
            visita(*m, slots[i], info);
        }
    }
}

// A token is known by its trimmed serial and label together, as stored in TCertificadoNoToken.
bool MesmoToken(const CK_TOKEN_INFO& info, const TCertificadoNoToken& c) {
    return Aparado(info.serialNumber, sizeof info.serialNumber) == c.Serial &&
           Aparado(info.label, sizeof info.label) == c.Token;
}

// Returns only on CKR_OK; every other result throws, with PIN, lock and absent-token codes grouped
// into their messages.
void JulgarLogin(CK_RV rv, const TCertificadoNoToken& c) {
    switch (rv) {
    case CKR_OK: return;
    case CKR_PIN_INCORRECT:
    case CKR_PIN_INVALID:
    case CKR_PIN_LEN_RANGE:
        throw EFiscDFeException("O cartão não pode ser acessado porque o PIN errado foi apresentado.");
    case CKR_PIN_LOCKED:
        throw EFiscDFeException(
            "O cartão não pode ser acessado porque o número máximo de tentativas de entrada de PIN foi atingido");
    case CKR_TOKEN_NOT_PRESENT:
    case CKR_DEVICE_REMOVED:
    case CKR_SESSION_HANDLE_INVALID:
    case CKR_SLOT_ID_INVALID: throw EFiscDFeException(NaoEncontrado(c));
    // Any other code is reported as its hexadecimal text.
    default: throw EFiscDFeException("Falha ao Definir PIN do Certificado. Erro: " + Codigo(rv));
    }
}

} // namespace

TTokensPKCS11::TTokensPKCS11() : FModulos(std::make_unique<TModulos>()) {
    FModulos->Lista = p11_kit_modules_load_and_initialize(0);
}

TTokensPKCS11::~TTokensPKCS11() {
    if (FModulos->Lista) p11_kit_modules_finalize_and_release(FModulos->Lista);
}

// Each qualifying token gets its own short session; a token whose session does not open is
// skipped, and certificate objects without a CKA_VALUE are dropped. Id is empty when the token
// gives no CKA_ID.
std::vector<TCertificadoNoToken> TTokensPKCS11::Certificados() const {
    std::vector<TCertificadoNoToken> r;
    ParaCadaToken(FModulos->Lista, [&](CK_FUNCTION_LIST* f, CK_SLOT_ID slot, const CK_TOKEN_INFO& info) {
        TSessao s(f, slot);
        if (!s.Aberta()) return;
        for (CK_OBJECT_HANDLE o : s.Certificados()) {
            TCertificadoNoToken c{Aparado(info.label, sizeof info.label),
                                  Aparado(info.serialNumber, sizeof info.serialNumber), s.Atributo(o, CKA_ID),
                                  s.Atributo(o, CKA_VALUE)};
            if (!c.DER.empty()) r.push_back(std::move(c));
        }
    });
    return r;
}

namespace {

// One logged-in session on the token of a loaded certificate, with its key.
// Logged out, closed and its modules released when the last OpenSSL key that
// uses it is freed.
class TSessaoToken {
public:
    // Loads a module set of its own, so the session does not depend on any TTokensPKCS11 instance;
    // only the first token matching serial and label is opened, `achou` stopping later matches.
    TSessaoToken(const TCertificadoNoToken& cert, const std::string& pin)
        : FModulos(p11_kit_modules_load_and_initialize(0)), FToken(cert.Token) {
        bool achou = false;
        ParaCadaToken(FModulos, [&](CK_FUNCTION_LIST* f, CK_SLOT_ID slot, const CK_TOKEN_INFO& info) {
            if (achou || !MesmoToken(info, cert)) return;
            achou = true;
            F = f;
            if (f->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &H) != CKR_OK) H = CK_INVALID_HANDLE;
        });
        // Still invalid when no token matched or C_OpenSession failed: both cases are reported as
        // a token not found.
        if (H == CK_INVALID_HANDLE) {
            Liberar();
            throw EFiscDFeException(NaoEncontrado(cert));
        }
        try {
            Entrar(cert, pin);
            AcharChave(cert);
        } catch (...) {
            Liberar();
            throw;
        }
    }
    ~TSessaoToken() { Liberar(); }
    TSessaoToken(const TSessaoToken&) = delete;
    TSessaoToken& operator=(const TSessaoToken&) = delete;

    // The RSA private operation on the token: PKCS #1 v1.5 over a DigestInfo,
    // or raw RSA over a block OpenSSL padded itself (PSS).
    int Assinar(int tamanho, const unsigned char* de, unsigned char* para, int padding, int tamanhoChave) {
        // Calls on one PKCS#11 session must not overlap, and the same key may sign from several
        // threads.
        std::lock_guard<std::mutex> trava(FTrava);
        // RSA_NO_PADDING maps to raw RSA (CKM_RSA_X_509), and PKCS#1 v1.5 to CKM_RSA_PKCS, where
        // the token adds the padding.
        CK_MECHANISM m{padding == RSA_NO_PADDING ? CKM_RSA_X_509 : CKM_RSA_PKCS, nullptr, 0};
        // Any other padding fails with -1, which OpenSSL treats as a failed operation.
        if (padding != RSA_NO_PADDING && padding != RSA_PKCS1_PADDING) return -1;
        // On entry, the room in `para`, which is the modulus size in bytes; on return, the
        // signature length.
        CK_ULONG n = static_cast<CK_ULONG>(tamanhoChave);
        if (F->C_SignInit(H, &m, FChave) != CKR_OK ||
            F->C_Sign(H, const_cast<CK_BYTE*>(de), static_cast<CK_ULONG>(tamanho), para, &n) != CKR_OK)
            return -1;
        return static_cast<int>(n);
    }

private:
    // A login left by an earlier use of the token says nothing of this PIN:
    // log out and check it.
    void Entrar(const TCertificadoNoToken& cert, const std::string& pin) {
        // C_Login takes a non-const buffer, so a copy is passed and wiped with OPENSSL_cleanse
        // once both attempts are done.
        std::string copia = pin;
        auto entrar = [&] {
            return F->C_Login(H, CKU_USER, reinterpret_cast<CK_UTF8CHAR*>(copia.data()), copia.size());
        };
        CK_RV rv = entrar();
        // One retry only, after logging out the earlier login.
        if (rv == CKR_USER_ALREADY_LOGGED_IN) {
            F->C_Logout(H);
            rv = entrar();
        }
        OPENSSL_cleanse(copia.data(), copia.size());
        JulgarLogin(rv, cert);
        // Set only after JulgarLogin returned, so Liberar logs out only a login that succeeded.
        FLogado = true;
    }

    // The private key whose CKA_ID equals the certificate's; the first match is taken.
    void AcharChave(const TCertificadoNoToken& cert) {
        CK_OBJECT_CLASS classe = CKO_PRIVATE_KEY;
        CK_ATTRIBUTE filtro[] = {{CKA_CLASS, &classe, sizeof classe},
                                 {CKA_ID, const_cast<char*>(cert.Id.data()), cert.Id.size()}};
        CK_ULONG n = 0;
        if (F->C_FindObjectsInit(H, filtro, 2) == CKR_OK) {
            if (F->C_FindObjects(H, &FChave, 1, &n) != CKR_OK) n = 0;
            F->C_FindObjectsFinal(H);
        }
        if (n == 0) throw EFiscDFeException("Chave Privada do Certificado não encontrada no token \"" + FToken + "\"");
    }

    // Resets H and FModulos, so a second call releases nothing twice.
    void Liberar() {
        if (H != CK_INVALID_HANDLE) {
            if (FLogado) F->C_Logout(H);
            F->C_CloseSession(H);
            H = CK_INVALID_HANDLE;
        }
        if (FModulos) p11_kit_modules_finalize_and_release(FModulos);
        FModulos = nullptr;
    }

    CK_FUNCTION_LIST** FModulos;
    std::string FToken;
    // The module of the matched token; every call on H goes through it.
    CK_FUNCTION_LIST* F = nullptr;
    CK_SESSION_HANDLE H = CK_INVALID_HANDLE;
    CK_OBJECT_HANDLE FChave = CK_INVALID_HANDLE;
    bool FLogado = false;
    std::mutex FTrava;
};

// Each OpenSSL key of a token holds its session in the RSA object's extra
// data, released with the key (the TLS layer may keep the key a little longer
// than the certificate).
int IndiceSessao() {
    // Allocated once on first use; the free callback deletes the heap shared_ptr stored in each
    // RSA object, dropping that key's share of the session, and the last share destroys
    // TSessaoToken, which calls Liberar.
    static const int indice = RSA_get_ex_new_index(
        0, nullptr, nullptr, nullptr, [](void*, void* p, CRYPTO_EX_DATA*, int, long, void*) {
            delete static_cast<std::shared_ptr<TSessaoToken>*>(p);
        });
    return indice;
}

// OpenSSL's private-encrypt hook; an RSA object without a session fails with -1.
int AssinarNoToken(int tamanho, const unsigned char* de, unsigned char* para, RSA* rsa, int padding) {
    auto* sessao = static_cast<std::shared_ptr<TSessaoToken>*>(RSA_get_ex_data(rsa, IndiceSessao()));
    return sessao ? (*sessao)->Assinar(tamanho, de, para, padding, RSA_size(rsa)) : -1;
}

// The default RSA method, copied, with private encryption sent to the token and private decryption
// removed; it is built once and kept for the process.
const RSA_METHOD* MetodoToken() {
    static RSA_METHOD* metodo = [] {
        RSA_METHOD* m = RSA_meth_dup(RSA_PKCS1_OpenSSL());
        RSA_meth_set1_name(m, "PKCS#11 (token)");
        RSA_meth_set_priv_enc(m, AssinarNoToken);
        RSA_meth_set_priv_dec(m, nullptr);
        return m;
    }();
    return metodo;
}

} // namespace

// The certificate's RSA key is checked before any login, so no PIN reaches the token for an
// unusable certificate.
std::unique_ptr<TCertificadoOpenSSL> CarregarCertificadoDoToken(const TCertificadoNoToken& cert,
                                                                const std::string& pin) {
    auto publico = TCertificadoOpenSSL::DeDER(cert.DER);
    const RSA* rsaPublica = publico ? EVP_PKEY_get0_RSA(X509_get0_pubkey(publico->Certificado())) : nullptr;
    // Drops errors queued by a failed DER read or key lookup, so they do not surface in later
    // OpenSSL calls.
    ERR_clear_error();
    if (!rsaPublica) throw EFiscDFeException("Certificado do token \"" + cert.Token + "\" não tem chave RSA");
    // Logs in here; a wrong PIN, an absent token or a missing key throws before any OpenSSL object
    // is made.
    auto sessao = std::make_shared<TSessaoToken>(cert, pin);
    RSA* rsa = RSA_new();
    EVP_PKEY* chave = EVP_PKEY_new();
    RSA_set_method(rsa, MetodoToken());
    // Only the modulus and exponent are copied from the public key; the private exponent stays
    // null, because the private operation is the token's.
    RSA_set0_key(rsa, BN_dup(RSA_get0_n(rsaPublica)), BN_dup(RSA_get0_e(rsaPublica)), nullptr);
    // This heap share keeps the session alive as long as the RSA object, whatever becomes of the
    // certificate.
    RSA_set_ex_data(rsa, IndiceSessao(), new std::shared_ptr<TSessaoToken>(sessao));
    // The EVP_PKEY takes ownership of `rsa`, and the key with the other share of the session is
    // handed to DeToken.
    EVP_PKEY_assign_RSA(chave, rsa);
    return TCertificadoOpenSSL::DeToken(cert.DER, chave, sessao);
}
