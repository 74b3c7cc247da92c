/*
 * Copies the company's settings row (DM->qConfig) into DM->NFCe and DM->DANFCe through one helper
 * per group, called in a fixed order: certificate, general, files, web services, the authority's
 * clock, receipt. Flags count as set only when the column holds "S", and folder columns pass
 * through WindowsPathToLinux. The first exception stops the chain and is handed back in `erro`
 * with false.
 */
#include "pos/nfce/uConfiguraNFCe.h"

#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/IniFile.h"
#include "pos/core/udm.h"
#include "pos/nfce/uHoraNFCe.h"

namespace {

// Any other value, including "" or a lowercase "s", reads as false.
bool Flag(TDbRecordSet& config, const char* coluna) { return config.FieldByName(coluna).AsString() == "S"; }

std::string Pasta(TDbRecordSet& config, const char* coluna) {
    return WindowsPathToLinux(config.FieldByName(coluna).AsString());
}

// The PFX path is emptied, so the certificate is named only by the row's serial number and
// password.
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
    // Unloaded again after the SSL, crypto, HTTP and signing libraries above are set, so no
    // certificate loaded under the earlier choices stays in use.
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
    // The column holds the ordinal of TSSLType and is cast as it stands.
    w.SetSSLType(static_cast<TSSLType>(config.FieldByName("WSSSL").AsInteger()));
    // The documents carry the issuer's state time and offset, whatever the
    // machine's zone.
    w.TimeZoneConf.ModoDeteccao(TTimeZoneModoDeteccao::tzPorUF);
}

void Recibo(TFiscNFeDANFCeReport& danfe, TDbRecordSet& config) {
    // The PDFs go to a "PDF" subfolder of the NFe folder, e.g. "C:\NFe" gives "C:/NFe/PDF".
    danfe.SetPathPDF(Pasta(config, "ARQ_DIRNFE") + "/PDF");
    danfe.Logo = Pasta(config, "DANFE_LOGO");
    danfe.SetNumCopias(config.FieldByName("DANFE_COPIAS").AsInteger());
}

} // namespace

bool ConfiguraNFCe(std::string& erro) {
    try {
        // Opened only when not already active; an open record set is used as it stands.
        if (!DM->qConfig.Active()) DM->qConfig.Open();
        TDbRecordSet& config = DM->qConfig;
        Certificado(DM->NFCe, config);
        Geral(DM->NFCe, config);
        Arquivos(DM->NFCe, config);
        WebServices(DM->NFCe, config);
        // The authority's answers are judged by the clock the documents are dated by.
        DM->NFCe.RelogioAutoridade().Agora = AgoraUTC;
        Recibo(DM->DANFCe, config);
        return true;
    } catch (const std::exception& e) {
        erro = e.what();
        return false;
    }
}
