/*
 * Derives the readable fields of a certificate from its distinguished names. Setting the subject
 * name refills RazaoSocial and CNPJ from the text after "CN=", and setting the issuer name refills
 * Certificadora. Setting the same value again changes nothing.
 */
#include "fiscal/ssl/FiscDadosCertificado.h"

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscStrUtil.h"

namespace {

// The text from `inicio` up to the first of the markers that follows, else to the end.
std::string Ate(const std::string& s, size_t inicio, std::initializer_list<const char*> marcas) {
    // Markers are tried in the order given, not by which comes first in the text: for
    // "CN=ACME,O=X:Y" with {":", ","}, the colon is found first, so the result runs past the comma
    // to "ACME,O=X".
    for (const char* m : marcas) {
        size_t fim = s.find(m, inicio);
        if (fim != std::string::npos) return s.substr(inicio, fim - inicio);
    }
    return s.substr(inicio);
}

std::string CNPJDoNomeComum(const std::string& subject, size_t cn) {
    size_t doisPontos = subject.find(':', cn);
    if (doisPontos == std::string::npos) return {};
    // Only the 14 characters after the first colon are read, and their digits kept; the result is
    // kept only if it is a valid CNPJ or CPF, otherwise CNPJ stays empty.
    std::string digitos = fiscstr::ApenasNumeros(subject.substr(doisPontos + 1, 14));
    return ValidarCNPJ(digitos) || ValidarCPF(digitos) ? digitos : std::string();
}

} // namespace

void TDadosCertificado::SetSubjectName(const std::string& valor) {
    if (valor == FSubjectName) return;
    FSubjectName = valor;
    RazaoSocial.clear();
    CNPJ.clear();
    size_t cn = valor.find("CN=");
    if (cn == std::string::npos) return;
    RazaoSocial = Ate(valor, cn + 3, {":", ","});
    CNPJ = CNPJDoNomeComum(valor, cn + 3);
}

void TDadosCertificado::SetIssuerName(const std::string& valor) {
    if (valor == FIssuerName) return;
    FIssuerName = valor;
    size_t cn = valor.find("CN=");
    Certificadora = cn == std::string::npos ? std::string() : fiscstr::Trim(Ate(valor, cn + 3, {"RFB", ","}));
}

void TDadosCertificado::Clear() { *this = TDadosCertificado(); }
