/*
 * Maps the ordinals of the digest and protocol enumerations to text through fixed tables indexed
 * by the ordinal, and names the protocols that are refused.
 */
#include "fiscal/ssl/SSLTipos.h"

#include <array>

std::string DgstToStr(TSSLDgst dgst) {
    static const std::array<const char*, 8> nomes{"dgstMD2",  "dgstMD4",  "dgstMD5",    "dgstRMD160",
                                                  "dgstSHA",  "dgstSHA1", "dgstSHA256", "dgstSHA512"};
    // The table order must follow TSSLDgst; an ordinal outside it makes `at` throw
    // std::out_of_range.
    return nomes.at(static_cast<size_t>(dgst));
}

std::string SSLTypeToStr(TSSLType tipo) {
    static const std::array<const char*, 8> nomes{"LT_all",     "LT_SSLv2",   "LT_SSLv3",   "LT_TLSv1",
                                                  "LT_TLSv1_1", "LT_TLSv1_2", "LT_TLSv1_3", "LT_SSHv2"};
    return nomes.at(static_cast<size_t>(tipo));
}

std::string SSLTypeNome(TSSLType tipo) {
    static const std::array<const char*, 8> nomes{"Automático (TLS 1.2 ou mais novo)",
                                                  "SSL 2.0",
                                                  "SSL 3.0",
                                                  "TLS 1.0",
                                                  "TLS 1.1",
                                                  "TLS 1.2",
                                                  "TLS 1.3",
                                                  "SSH 2.0"};
    return nomes.at(static_cast<size_t>(tipo));
}

// Every other value, LT_all included, is allowed.
bool ProtocoloRecusado(TSSLType tipo) { return tipo == LT_SSLv2 || tipo == LT_SSLv3 || tipo == LT_SSHv2; }
