/*
 * Compresses a byte string in a single deflate pass. Gzip and Deflate share one routine and differ
 * only in the window bits they pass, which pick the gzip or the zlib wrapper.
 */
#include "tests/support/fiscal/GzipTeste.h"

#include <zlib.h>

namespace {

// zlib's deflate in the wrapper its window bits choose (16 + MAX_WBITS: gzip).
std::string Comprimir(const std::string& bytes, int janela) {
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, janela, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    // deflateBound sizes the buffer for the whole output, so one Z_FINISH call can finish the
    // stream and total_out then trims the unused tail.
    std::string saida(deflateBound(&z, bytes.size()), '\0');
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = static_cast<uInt>(saida.size());
    deflate(&z, Z_FINISH);
    saida.resize(z.total_out);
    deflateEnd(&z);
    return saida;
}

}  // namespace

std::string Gzip(const std::string& bytes) { return Comprimir(bytes, 16 + MAX_WBITS); }

std::string Deflate(const std::string& bytes) { return Comprimir(bytes, MAX_WBITS); }
