#pragma once
// Fetches the approximate-tax table from the supplier's address over HTTPS
// (libcurl; the server's certificate and host name checked against the
// system's authorities plus those in `pastaCA`), checks that what came is
// the table, and only then writes it to `arquivo` (a temporary file renamed
// over the old one). Any failure raises Exception saying why, and leaves
// `arquivo` as it was.
#include <string>

#include "backoffice/estoque/TabelaIBPT.h"

struct TDownloadTabelaIBPT {
    std::string url;
    std::string pastaCA;
    long tempoConexaoMs = 15000;
    long tempoTotalMs = 120000;
    long tamanhoMaximo = 64L * 1024 * 1024;  // a table is a few MB
};

TTabelaIBPT BaixaTabelaIBPT(const TDownloadTabelaIBPT& opcoes, const std::string& arquivo);

// Raises Exception unless `url` is an HTTPS address (the settings form checks
// it when saved, the download before it connects).
void ConfereEnderecoIBPT(const std::string& url);
