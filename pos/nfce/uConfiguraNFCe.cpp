#include "pos/nfce/uConfiguraNFCe.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/ArquivoAtomico.h"
#include "platform/IniFile.h"
#include "pos/core/udm.h"

namespace fs = std::filesystem;

namespace {

bool Flag(TDbRecordSet& config, const char* coluna) { return config.FieldByName(coluna).AsString() == "S"; }

std::string Pasta(TDbRecordSet& config, const char* coluna) {
    return WindowsPathToLinux(config.FieldByName(coluna).AsString());
}

void Certificado(TFiscNFe& nfce, TDbRecordSet& config) {
    nfce.SSL().DescarregarCertificado();
    TCertificadosConf& c = nfce.Configuracoes().Certificados();
    c.SetArquivoPFX("");
    c.SetSenha(config.FieldByName("CERT_SENHA").AsString());
    c.SetNumeroSerie(config.FieldByName("CERT_SERIE").AsString());
}

void Geral(TFiscNFe& nfce, TDbRecordSet& config) {
    TGeralConfNFe& g = nfce.Configuracoes().Geral();
    g.SetSSLLib(libWinCrypt);
    g.SetSSLCryptLib(cryWinCrypt);
    g.SetSSLHttpLib(httpWinHttp);
    g.SetSSLXmlSignLib(xsLibXml2);
    g.SetIdCSC(config.FieldByName("GERAL_IDTOKEN").AsString());
    g.SetCSC(config.FieldByName("GERAL_TOKEN").AsString());
    nfce.Configuracoes().Arquivos().SetPathSchemas(Pasta(config, "GERAL_DIRSCHEMAS"));
    nfce.SSL().DescarregarCertificado();
    g.AtualizarXMLCancelado = Flag(config, "GERAL_ATUXML");
    g.ExibirErroSchema = Flag(config, "GERAL_EXIBIRERROSHEMA");
}

void Arquivos(TFiscNFe& nfce, TDbRecordSet& config) {
    TArquivosConfNFe& a = nfce.Configuracoes().Arquivos();
    a.Salvar = Flag(config, "ARQ_SALVAR");
    a.SetSepararPorMes(Flag(config, "ARQ_PASTAMENSAL"));
    a.SepararPorModelo = Flag(config, "ARQ_SEPARARMODELO");
    a.AdicionarLiteral = Flag(config, "ARQ_ADDLITERAL");
    a.SepararPorCNPJ = Flag(config, "ARQ_SEPARARCNPJ");
    a.SalvarEvento = Flag(config, "ARQ_SALVARPATCHEVENTO");
    a.PathNFe = Pasta(config, "ARQ_DIRNFE");
    a.PathInu = Pasta(config, "ARQ_DIRINUTILIZADAS");
    a.PathEvento = Pasta(config, "ARQ_DIREVENTO");
    a.SetPathSalvar(Pasta(config, "ARQ_DIREVENTO"));
    a.SetPathSchemas(Pasta(config, "GERAL_DIRSCHEMAS"));
}

void WebServices(TFiscNFe& nfce, TDbRecordSet& config) {
    TWebServicesConf& w = nfce.Configuracoes().WebServices();
    bool ok = false;
    w.SetUF(config.FieldByName("WS_UF").AsString());
    w.Ambiente = StrToTpAmb(ok, config.FieldByName("WS_AMBIENTE").AsString());
    w.Visualizar = Flag(config, "WS_VISUALIZAR");
    w.SetSSLType(static_cast<TSSLType>(config.FieldByName("WSSSL").AsInteger()));
    // The documents carry the issuer's state time and offset, whatever the
    // machine's zone.
    w.TimeZoneConf.ModoDeteccao(TTimeZoneModoDeteccao::tzPCN);
}

void Recibo(TFiscNFeDANFCeFortes& danfe, TDbRecordSet& config) {
    danfe.SetPathPDF(Pasta(config, "ARQ_DIRNFE") + "/PDF");
    danfe.Logo = Pasta(config, "DANFE_LOGO");
    danfe.SetNumCopias(config.FieldByName("DANFE_COPIAS").AsInteger());
}

// Absolute, without a trailing "/" (as given when the working folder is unknown).
fs::path Normal(const fs::path& pasta) {
    std::error_code erro;
    fs::path normal = fs::absolute(pasta, erro);
    normal = (erro ? pasta : normal).lexically_normal();
    return normal.has_filename() ? normal : normal.parent_path();
}

bool Dentro(const fs::path& pasta, const fs::path& raiz) {
    return std::mismatch(raiz.begin(), raiz.end(), pasta.begin(), pasta.end()).first == raiz.end();
}

} // namespace

bool ConfiguraNFCe(std::string& erro) {
    try {
        if (!DM->qConfig.Active()) DM->qConfig.Open();
        TDbRecordSet& config = DM->qConfig;
        Certificado(DM->NFCe, config);
        Geral(DM->NFCe, config);
        Arquivos(DM->NFCe, config);
        WebServices(DM->NFCe, config);
        Recibo(DM->DANFCeF, config);
        return true;
    } catch (const std::exception& e) {
        erro = e.what();
        return false;
    }
}

void RemoveTemporariosNFCe(const std::string& jaPercorrida) {
    std::string erro;
    if (!ConfiguraNFCe(erro)) return;
    TArquivosConfNFe& a = DM->NFCe.Configuracoes().Arquivos();
    std::vector<fs::path> pastas;
    for (const std::string& pasta : {a.PathSalvar(), a.PathNFe, a.PathEvento, a.PathInu})
        if (!pasta.empty()) pastas.push_back(Normal(pasta));
    // The shorter first: a folder within one kept before it goes with that one.
    std::sort(pastas.begin(), pastas.end());
    std::vector<fs::path> arvores;
    if (!jaPercorrida.empty()) arvores.push_back(Normal(jaPercorrida));
    for (const fs::path& pasta : pastas) {
        if (std::none_of(arvores.begin(), arvores.end(), [&](const fs::path& raiz) { return Dentro(pasta, raiz); })) {
            arvores.push_back(pasta);
            arquivo::RemoverTemporarios(pasta);
        }
    }
}
