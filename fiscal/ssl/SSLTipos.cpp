#include "fiscal/ssl/SSLTipos.h"

#include <array>

std::string DgstToStr(TSSLDgst dgst) {
    static const std::array<const char*, 8> nomes{"dgstMD2",  "dgstMD4",  "dgstMD5",    "dgstRMD160",
                                                  "dgstSHA",  "dgstSHA1", "dgstSHA256", "dgstSHA512"};
    return nomes.at(static_cast<size_t>(dgst));
}

std::string SSLTypeToStr(TSSLType tipo) {
    static const std::array<const char*, 8> nomes{"LT_all",     "LT_SSLv2",   "LT_SSLv3",   "LT_TLSv1",
                                                  "LT_TLSv1_1", "LT_TLSv1_2", "LT_TLSv1_3", "LT_SSHv2"};
    return nomes.at(static_cast<size_t>(tipo));
}
