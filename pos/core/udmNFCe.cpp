// The fiscal component's settings that never change: the receipt layout and
// the mail sender linked (the sender on this machine's port 25 until the back
// office gives it the real server), the status window bound, our OpenSSL, libcurl and libxml2
// back-ends, the NFC-e model, the alert format, the web services' waits and
// the receipt's layout (one line per item, its margins, item font and
// decimal places). ConfiguraNFCe adds the company's settings before every
// use.
#include "pos/core/udm.h"

#include "platform/PortaRede.h"
#include "platform/report/ReportMetrics.h"
#include "pos/core/funcoes.h"

namespace {

// Lucida Console with a character height of 9 pixels at 96 per inch, 6.75
// points (its Linux equivalent, DejaVu Sans Mono, comes through the report
// fonts' substitution). In points, not device pixels: the receipt is measured
// and drawn at 720 per inch, where 9 pixels would be a third of a millimetre.
QFont FonteLinhaItem() { return TReportMetrics::Fonte("Lucida Console", 9 * 0.75); }

} // namespace

void TDM::LigaNFCe() {
    NFCe.SetDANFE(&DANFCe);
    NFCe.SetMAIL(&FiscMail1);
    FiscMail1.Host = "127.0.0.1";
    FiscMail1.Port = 25;
    FiscMail1.SetSSL = false;
    FiscMail1.SetTLS = false;
    FiscMail1.Attempts = 3;
    FiscMail1.DefaultCharset = TFiscMailCharset::UTF_8;
    FiscMail1.IDECharset = TFiscMailCharset::CP1252;
    NFCe.OnStatusChange = [this](TFiscDFe&) { NFCeStatusChange(static_cast<int>(NFCe.Status())); };
    TConfiguracoesNFe& c = NFCe.Configuracoes();
    c.Geral().SetSSLLib(libWinCrypt);
    c.Geral().SetSSLCryptLib(cryWinCrypt);
    c.Geral().SetSSLHttpLib(httpWinHttp);
    c.Geral().SetSSLXmlSignLib(xsLibXml2);
    c.Geral().ExibirErroSchema = false;
    c.Geral().SetFormatoAlerta("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    c.Geral().ModeloDF = moNFCe;
    c.WebServices().SetUF("AP");
    c.WebServices().AguardarConsultaRet = 0;
    c.WebServices().SetTimeOut(10000);
    c.WebServices().QuebradeLinha = "|";
    c.RespTec().IdCSRT = 0;
    DANFCe.SetImprimeEmUmaLinha(true);
    DANFCe.ImprimeDescAcrescItem = false;
    DANFCe.FonteLinhaItem = FonteLinhaItem();
    DANFCe.MargemSuperior = 0.8;
    DANFCe.MargemInferior = 0.8;
    DANFCe.MargemEsquerda = 0.6;
    DANFCe.MargemDireita = 0.51;
    TCasasDecimais& casas = DANFCe.CasasDecimais;
    casas.Formato = tdetInteger;
    casas.SetqCom(2);
    casas.SetvUnCom(2);
    casas.SetAliquota(2);
    casas.MaskqCom = casas.MaskvUnCom = casas.MaskAliquota = ",0.00";
}

namespace {
constexpr int PortaSmtp = 25;  // when the settings leave it blank
}  // namespace

TFiscMail& TDM::ConfiguraEmail() {
    qConfig.Close();
    qConfig.Open();
    TFiscMail& mail = FiscMail1;
    mail.Host = qConfig.FieldByName("SMTPHOST").AsString();
    mail.Port = LePorta(qConfig.FieldByName("SMTPPORTA").AsString(), PortaSmtp, "Porta SMTP das configurações");
    mail.Username = qConfig.FieldByName("SMTPUSER").AsString();
    mail.Password = qConfig.FieldByName("SMTPSENHA").AsString();
    mail.From = RemoveEspacos(qConfig.FieldByName("SMTPEMAIL").AsString());
    mail.SetSSL = qConfig.FieldByName("SMTPSEGURO").AsString() == "S";
    mail.SetTLS = qConfig.FieldByName("SMTPTLS").AsString() == "S";
    mail.ReadingConfirmation = false;
    mail.FromName = qConfig.FieldByName("EMPRESA").AsString();
    return mail;
}
