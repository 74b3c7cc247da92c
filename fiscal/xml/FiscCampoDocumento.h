#pragma once
// The CNPJ and CPF fields, shared by the tree writer and the text generator:
// `campo` writes one typed field (the writer's AddNode or the generator's
// wCampo) and `alerta` adds one alert line.
#include <string>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/xml/FiscFormatoCampo.h"
#include "fiscal/base/FiscStrUtil.h"

inline constexpr int CODIGO_BRASIL = 1058;

// A value of 1 to 11 digits is a CPF, anything else a CNPJ.
template <class Campo, class Alerta>
auto EscreverCampoCNPJCPF(const std::string& ID1, const std::string& ID2, const std::string& CNPJCPF,
                          bool obrigatorio, bool PreencheZeros, Campo campo, Alerta alerta) {
    std::string v = fiscstr::ApenasNumeros(fiscstr::Trim(CNPJCPF));
    bool cpf = !v.empty() && v.size() <= 11;
    if (cpf && PreencheZeros) v = fiscstr::PoeZeros(v, 11);
    if (!cpf && PreencheZeros && (obrigatorio || !v.empty())) v = fiscstr::PoeZeros(v, 14);
    const std::string& id = cpf ? ID2 : ID1;
    std::string tag = cpf ? "CPF" : "CNPJ";
    auto r = campo(tcStr, id, tag, 0, cpf ? 11 : 14, obrigatorio ? 1 : 0, v, "");
    if (cpf ? !ValidarCPF(v) : (!v.empty() && !ValidarCNPJ(v))) alerta(id, tag, tag, ERR_MSG_INVALIDO);
    if (!v.empty() && v.size() != 11 && v.size() != 14)
        alerta(ID1 + "-" + ID2, "CNPJ-CPF", "CNPJ/CPF", ERR_MSG_INVALIDO);
    return r;
}

// A Brazilian CNPJ or CPF (digits only, of fixed size); abroad an empty
// required element.
template <class Campo, class Alerta, class Validar>
auto EscreverCampoDocumentoPais(const std::string& ID, const std::string& tag, int tamanho,
                                const std::string& descricao, const std::string& valor, int cPais,
                                bool obrigatorio, Validar validar, Campo campo, Alerta alerta) {
    if (cPais != CODIGO_BRASIL) return campo(tcStr, ID, tag, 0, 0, 1, std::string(), "");
    std::string v = fiscstr::ApenasNumeros(fiscstr::Trim(valor));
    auto r = campo(tcEsp, ID, tag, tamanho, tamanho, obrigatorio ? 1 : 0, v, descricao);
    if (!validar(v)) alerta(ID, tag, descricao, ERR_MSG_INVALIDO);
    return r;
}
