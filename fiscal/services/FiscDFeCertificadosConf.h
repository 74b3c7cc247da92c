#pragma once
// Certificate settings. Each value is handed to the SSL facade as it changes;
// the password is held only there (scrambled), so the configuration of a
// component never keeps it in the clear.
#include <string>

class TConfiguracoes;
class TIniFile;

class TCertificadosConf {
public:
    explicit TCertificadosConf(TConfiguracoes& configuracoes) : FConfiguracoes(configuracoes) {}
    TCertificadosConf(const TCertificadosConf&) = delete;
    TCertificadosConf& operator=(const TCertificadosConf&) = delete;

    const std::string& URLPFX() const { return FURLPFX; }
    void SetURLPFX(const std::string& valor);
    const std::string& ArquivoPFX() const { return FArquivoPFX; }
    void SetArquivoPFX(const std::string& valor);
    // The PFX bytes.
    const std::string& DadosPFX() const { return FDadosPFX; }
    void SetDadosPFX(const std::string& valor);
    const std::string& NumeroSerie() const { return FNumeroSerie; }
    // Blanks removed, upper-cased.
    void SetNumeroSerie(const std::string& valor);
    std::string Senha() const;
    void SetSenha(const std::string& valor);
    bool VerificarValidade = true;

    void Assign(const TCertificadosConf& origem);
    // The password is a secret: it is neither written nor read.
    void GravarIni(TIniFile& ini) const;
    void LerIni(const TIniFile& ini);

private:
    class TDFeSSL* SSL() const;

    TConfiguracoes& FConfiguracoes;
    std::string FURLPFX, FArquivoPFX, FDadosPFX, FNumeroSerie;
    // Only without a component (a configuration used as a plain holder).
    std::string FSenhaSemComponente;
};
