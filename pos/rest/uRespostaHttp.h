#pragma once
// A reply of the HTTP server (TServidorHttp), as its handlers and the
// builders of its large replies (TConstrucoesCompartilhadas) give it.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pos/rest/uCorpoHttp.h"
#include "pos/rest/uRecebimentoHttp.h"

struct TRespostaHttp {
    int Status = 200;
    std::string Tipo;  // Content-Type
    TCorpoHttp Corpo;
    std::vector<std::pair<std::string, std::string>> Cabecalhos;
    // Why the server refused the request, for the failures' log: written
    // once for each client the reply goes to, after its status and address.
    std::string Registro;
    // Told whether the client received the reply (none: not asked).
    std::shared_ptr<TRecebimentoHttp> Recebimento;

    static constexpr const char* TipoTexto = "text/plain; charset=utf-8";
    // An answer of plain text.
    static TRespostaHttp Texto(int status, TCorpoHttp corpo) { return {status, TipoTexto, std::move(corpo), {}, {}, {}}; }
};
