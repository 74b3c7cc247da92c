#pragma once
// The data of one certificate, as the rest of the system reads them.
#include <string>

#include "fiscal/ssl/SSLTipos.h"
#include "platform/DateTime.h"

class TDadosCertificado {
public:
    std::string NumeroSerie;        // upper-case hexadecimal
    std::string Certificadora;      // from the issuer's common name
    TDateTime DataVenc;             // end of validity, local time
    TDateTime DataInicioValidade;   // start of validity, local time
    std::string RazaoSocial;        // from the subject's common name
    std::string CNPJ;               // 14 digits, a CPF's 11, or empty
    TSSLTipoCertificado Tipo = tpcDesconhecido;
    std::string DERBase64;
    std::string ThumbPrint;         // SHA-1 of the DER, upper-case hexadecimal

    const std::string& SubjectName() const { return FSubjectName; }
    // A different value also sets RazaoSocial and CNPJ from its common name
    // ("NAME:CNPJ" in ICP-Brasil certificates).
    void SetSubjectName(const std::string& valor);
    const std::string& IssuerName() const { return FIssuerName; }
    // A different value also sets Certificadora.
    void SetIssuerName(const std::string& valor);

    void Clear();

private:
    std::string FSubjectName;
    std::string FIssuerName;
};
