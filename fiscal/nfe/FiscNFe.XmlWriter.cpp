/*
 * Frame of the NF-e writer. GerarXml resets the per-run state, picks the number formats from the
 * layout version, computes the access key and builds the root. The root is NFe, holding infNFe,
 * infNFeSupl and the optional Signature, and is wrapped in nfeProc with protNFe once a protocol
 * number is present. The key must come before the root because infNFe takes its Id attribute from
 * NFe.infNFe.ID.
 */
#include "fiscal/nfe/FiscNFe.XmlWriter.h"

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "platform/Decimal.h"

namespace {

// "4.00": two decimals and "." whatever the locale.
std::string VersaoComDuasCasas(double versao) { return decimal::Format(versao, 2); }

} // namespace

TNFeXmlWriter::TNFeXmlWriter(TNFe& ANFe) : NFe(ANFe) {}

TNFeXmlWriter::~TNFeXmlWriter() = default;

std::unique_ptr<TFiscXmlWriterOptions> TNFeXmlWriter::CriarOpcoes() {
    return std::make_unique<TNFeXmlWriterOptions>();
}

std::string TNFeXmlWriter::ObterNomeArquivo() const {
    return fiscstr::ApenasNumeros(NFe.infNFe.ID) + "-nfe.xml";
}

void TNFeXmlWriter::AnexarTodos(TFiscXmlNode& pai, TFiscXmlNodes nos) {
    for (auto& no : nos) pai.AppendChild(std::move(no));
}

void TNFeXmlWriter::AlertaLimite(int quantidade, int maximo, const std::string& ID, const std::string& TAG,
                                 const std::string& Descricao) {
    // Only a count strictly above maximo alerts; a count equal to maximo passes silently.
    if (quantidade > maximo)
        wAlerta(ID, TAG, Descricao,
                "Número de ocorrências maior que o máximo permitido - Máximo " + std::to_string(maximo));
}

bool TNFeXmlWriter::GerarXml() {
    // Cleared first because group writers set this flag and append alerts during the run; a
    // previous run's values would otherwise leak in.
    FpGerarGrupoIBSCBSTot = false;
    ListaDeAlertas.clear();
    const double versao = NFe.infNFe.Versao;
    // Example: version 3.10 gives tcDe4 for values, 2.00 gives tcDe2; for FormatoValor10ou4, 1.10
    // gives tcDe4 and 2.00 or later gives tcDe10.
    FpUsar_tcDe4 = versao >= 3.1;
    FormatoValor4ou2 = FpUsar_tcDe4 ? tcDe4 : tcDe2;
    FormatoValor10ou4 = versao < 2 ? tcDe4 : tcDe10;
    GerarChave();
    GerarRaiz();
    return false;
}

// The key is written back into the model, so the run after signing (and any
// later run) produces the same key even when the numeric code was drawn here.
void TNFeXmlWriter::GerarChave() {
    TIde& ide = NFe.Ide;
    // A filled Avulsa CNPJ takes precedence over the emitter's CNPJ/CPF in the key.
    std::string emitente = NFe.Avulsa.CNPJ.empty() ? NFe.Emit.CNPJCPF : NFe.Avulsa.CNPJ;
    // The emission type enters the key as the integer of its text code.
    int tipoEmissao = std::stoi(TipoEmissaoToStr(ide.tpEmis));
    FpChaveNFe = GerarChaveAcesso(ide.cUF, ide.dEmi, emitente, ide.serie, ide.nNF, tipoEmissao, ide.cNF,
                                  ide.modelo);
    NFe.infNFe.ID = "NFe" + FpChaveNFe;
    // cDV and cNF are read back from the finished ID, so the model carries the values actually
    // used in the key.
    ide.cDV = ExtrairDigitoChaveAcesso(NFe.infNFe.ID);
    ide.cNF = ExtrairCodigoChaveAcesso(NFe.infNFe.ID);
}

std::string TNFeXmlWriter::GerarXmlInfNFeSupl() {
    const TFiscXmlNodePtr supl = GerarInfNFeSupl();
    return supl ? Document().SerializarNo(supl->XmlNode()) : std::string();
}

void TNFeXmlWriter::GerarRaiz() {
    Document().Clear();
    auto nfe = CreateElement("NFe", kNamespaceNFe);
    nfe->AppendChild(GerarInfNFe());
    nfe->AppendChild(GerarInfNFeSupl());
    if (GerarAssinatura()) {
        // The reference is set just before the Signature is written, so it always matches the
        // current Id digits.
        NFe.signature.URI = "#NFe" + fiscstr::ApenasNumeros(NFe.infNFe.ID);
        nfe->AppendChild(GerarSignature(NFe.signature));
    }
    if (NFe.procNFe.nProt.empty()) {
        Document().SetRoot(std::move(nfe));
        return;
    }
    auto proc = CreateElement("nfeProc", kNamespaceNFe);
    proc->SetAttribute("versao", VersaoComDuasCasas(NFe.infNFe.Versao));
    proc->AppendChild(std::move(nfe));
    proc->AppendChild(GerarProtNFe());
    Document().SetRoot(std::move(proc));
}

bool TNFeXmlWriter::GerarAssinatura() {
    const TSignature& s = NFe.signature;
    // Counts the filled signature parts, 0 to 3. Example: digest and signature value but no
    // certificate gives 2, so neither the signed-only nor the unsigned-only option writes the tag.
    int preenchidos = !s.DigestValue.empty() + !s.SignatureValue.empty() + !s.X509Certificate.empty();
    switch (Opcoes().GerarTagAssinatura) {
    case taSempre: return true;
    case taNunca: return false;
    case taSomenteSeAssinada: return preenchidos == 3;
    case taSomenteParaNaoAssinada: return preenchidos == 0;
    }
    // Reached only by a value outside the four enumerators.
    return false;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarInfNFe() {
    const double versao = NFe.infNFe.Versao;
    auto inf = CreateElement("infNFe");
    inf->SetAttribute("Id", NFe.infNFe.ID);
    inf->SetAttribute("versao", VersaoComDuasCasas(versao));
    inf->AppendChild(GerarIde());
    inf->AppendChild(GerarEmit());
    inf->AppendChild(GerarAvulsa());
    const TDest& dest = NFe.Dest;
    // Model 65 gets dest only with an identified recipient or a foreign (UF "EX") address; every
    // other model always gets it.
    if (!dest.CNPJCPF.empty() || !dest.idEstrangeiro.empty() || dest.EnderDest.UF == "EX" || NFe.Ide.modelo != 65)
        inf->AppendChild(GerarDest());
    inf->AppendChild(GerarRetirada());
    inf->AppendChild(GerarEntrega());
    AnexarTodos(*inf, GerarAutXML());
    AnexarTodos(*inf, GerarDet());
    inf->AppendChild(GerarTotal());
    inf->AppendChild(GerarTransp());
    inf->AppendChild(GerarCobr());
    // Example: 3.10 with model 65 writes pag, 3.10 with model 55 does not, and 4.00 writes it for
    // any model.
    if ((versao >= 3 && NFe.Ide.modelo != 55) || versao >= 4) AnexarTodos(*inf, GerarPag());
    inf->AppendChild(GerarInfIntermed());
    inf->AppendChild(GerarInfAdic());
    inf->AppendChild(GerarExporta());
    inf->AppendChild(GerarCompra());
    inf->AppendChild(GerarCana());
    if (versao >= 4) inf->AppendChild(GerarInfRespTec());
    inf->AppendChild(GerarAgropecuario());
    return inf;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarInfNFeSupl() {
    std::string qrCode = NFe.infNFeSupl.qrCode;
    if (qrCode.empty()) return nullptr;
    // A QR code without "?p=" is wrapped in CDATA; one containing it is written unchanged.
    if (qrCode.find("?p=") == std::string::npos) qrCode = "<![CDATA[" + qrCode + "]]>";
    auto supl = CreateElement("infNFeSupl");
    supl->AppendChild(AddNode(tcStr, "ZX02", "qrCode", 60, 1000, 1, qrCode,
                              "Texto com o QR-Code impresso no DANFE NFC-e.", false));
    if (NFe.infNFe.Versao >= 4)
        supl->AppendChild(AddNode(tcStr, "ZX03", "urlChave", 21, 85, 1, NFe.infNFeSupl.urlChave,
                                  "URL de consulta por chave de acesso a ser impressa no DANFE NFC-e", false));
    return supl;
}
