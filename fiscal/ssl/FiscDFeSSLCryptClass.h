#pragma once
// The certificate and digest back-end of the SSL facade: where the
// certificate comes from, when it is loaded, and its data. This class is the
// back-end of "no library": every operation a real back-end adds raises.
#include <string>
#include <vector>

#include "fiscal/ssl/FiscCertificadoOpenSSL.h"
#include "fiscal/ssl/FiscDadosCertificado.h"
#include "fiscal/ssl/FiscListaCertificados.h"

class TDFeSSL;

class TDFeSSLCryptClass {
public:
    explicit TDFeSSLCryptClass(TDFeSSL& ADFeSSL) : FpDFeSSL(ADFeSSL) {}
    virtual ~TDFeSSLCryptClass() = default;
    TDFeSSLCryptClass(const TDFeSSLCryptClass&) = delete;
    TDFeSSLCryptClass& operator=(const TDFeSSLCryptClass&) = delete;

    virtual std::string ClassName() const { return "TDFeSSLCryptClass"; }

    // The loaded certificate with its key (the HTTPS client certificate); null here.
    virtual const TCertificadoOpenSSL* CertContext() { return nullptr; }
    // PFX bytes of the loaded certificate.
    virtual std::string CertPFXData();
    virtual void CarregarCertificadoDeArquivoPFX();
    virtual void CarregarCertificadoDeURLPFX();
    virtual void CarregarCertificadoDeDadosPFX();
    virtual void CarregarCertificadoDeNumeroSerie();
    virtual void LerDadosCertificado() {}
    virtual void Clear();
    virtual std::string Versao() { return {}; }
    // The raw digest of the bytes, or with `Assina` the RSA signature of it.
    virtual std::string CalcHash(const std::string& dados, TSSLDgst Digest, bool Assina);
    // `Hash` is the raw digest, or with `Assinado` the raw signature.
    virtual bool ValidarHash(const std::string& dados, TSSLDgst Digest, const std::string& Hash, bool Assinado);
    virtual void DescarregarCertificado();
    virtual std::string SelecionarCertificado();
    virtual void LerCertificadosStore();
    virtual bool CarregarCertificadoPublico(const std::string& DadosX509Base64);

    // Loads from the first source set: URLPFX, DadosPFX, ArquivoPFX, NumeroSerie.
    void CarregarCertificado();
    void CarregarCertificadoSeNecessario();
    bool CertificadoLido() const { return FpCertificadoLido; }

    // The loaded certificate's data; each loads the certificate first when
    // nothing is loaded yet.
    std::string CertNumeroSerie();
    TDateTime CertDataVenc();
    std::string CertSubjectName();
    std::string CertRazaoSocial();
    std::string CertCNPJ();
    TSSLTipoCertificado CertTipo();
    std::string CertIssuerName();
    std::string CertCertificadora();

    TDadosCertificado& DadosCertificado() { return FpDadosCertificado; }
    TListaCertificados& ListaCertificados() { return FpListaCertificados; }
    // The PFX files of the store that the last listing could not open.
    const std::vector<TPFXNaoAberto>& PFXNaoAbertos() const { return FpPFXNaoAbertos; }

protected:
    [[noreturn]] void NaoSuportado(const std::string& operacao) const;
    TDadosCertificado& DadosCarregados();

    TDFeSSL& FpDFeSSL;
    TDadosCertificado FpDadosCertificado;
    TListaCertificados FpListaCertificados;
    std::vector<TPFXNaoAberto> FpPFXNaoAbertos;
    bool FpCertificadoLido = false;
};
