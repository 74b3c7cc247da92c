#include "fiscal/model/FiscNFe.ProcNFe.h"

#include <filesystem>
#include <string_view>
#include <tuple>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/xml/Leitor.h"

namespace {

constexpr const char* kArquivoNaoEncontrado = "Arquivo não encontrado";
constexpr const char* kNenhumValor = "Nenhum valor informado";

bool ArquivoExiste(const std::string& caminho) {
    std::error_code erro;
    return !caminho.empty() && std::filesystem::is_regular_file(caminho, erro);
}

// The text between the first `inicio` and the first `fim` after it; "" when either is missing.
std::string TextoEntre(std::string_view texto, std::string_view inicio, std::string_view fim) {
    const size_t a = texto.find(inicio);
    if (a == std::string_view::npos)
        return {};
    const size_t b = texto.find(fim, a + inicio.size());
    if (b == std::string_view::npos)
        return {};
    return std::string(texto.substr(a + inicio.size(), b - a - inicio.size()));
}

// An element whose content is already XML text.
std::string Elemento(std::string_view tag, std::string_view conteudo) {
    std::string r;
    r.append("<").append(tag).append(">").append(conteudo).append("</").append(tag).append(">");
    return r;
}

// An element copied from a saved answer: the content of its first occurrence, empty when missing.
std::string ElementoDe(std::string_view tag, std::string_view origem) {
    return Elemento(tag, TextoEntre(origem, "<" + std::string(tag) + ">", "</" + std::string(tag) + ">"));
}

// An element holding plain text of the record.
std::string ElementoTexto(std::string_view tag, std::string_view valor) {
    return Elemento(tag, ConverterEntidadesXml(valor, false));
}

std::string AberturaProtocolo(const std::string& versao, const std::string& id) {
    return "<protNFe versao=\"" + versao + "\"><infProt Id=\"" + id + "\">";
}

constexpr const char* kFechamentoProtocolo = "</infProt></protNFe>";

} // namespace

void TProcNFe::Assign(const TProcNFe& Source) {
    if (&Source == this)
        return;
    PathNFe = Source.PathNFe;
    PathRetConsReciNFe = Source.PathRetConsReciNFe;
    PathRetConsSitNFe = Source.PathRetConsSitNFe;
    tpAmb = Source.tpAmb;
    verAplic = Source.verAplic;
    chNFe = Source.chNFe;
    dhRecbto = Source.dhRecbto;
    nProt = Source.nProt;
    digVal = Source.digVal;
    cStat = Source.cStat;
    xMotivo = Source.xMotivo;
    Versao = Source.Versao;
    cMsg = Source.cMsg;
    xMsg = Source.xMsg;
    XML_NFe = Source.XML_NFe;
    XML_prot = Source.XML_prot;
}

bool TProcNFe::operator==(const TProcNFe& o) const {
    auto campos = [](const TProcNFe& p) {
        return std::tie(p.PathNFe, p.PathRetConsReciNFe, p.PathRetConsSitNFe, p.tpAmb, p.verAplic, p.chNFe,
                        p.dhRecbto, p.nProt, p.digVal, p.cStat, p.xMotivo, p.Versao, p.cMsg, p.xMsg, p.XML_NFe,
                        p.XML_prot);
    };
    return campos(*this) == campos(o);
}

bool TProcNFe::GerarXML() {
    FGerador.ListaDeAlertas.clear();
    if (XML_NFe.empty() && XML_prot.empty())
        LerArquivos();
    EscreverWrapper();
    return FGerador.ListaDeAlertas.empty();
}

// File mode: the signed document from PathNFe, the protocol from one saved
// answer or, without answers, from the record's own fields.
void TProcNFe::LerArquivos() {
    const std::string nfe = CarregarNFe();
    std::string protocolo;
    bool protocoloDosCampos = false;

    const bool temRecibo = !PathRetConsReciNFe.empty();
    const bool temSituacao = !PathRetConsSitNFe.empty();
    if (!temRecibo && !temSituacao) {
        if (chNFe.empty() && nProt.empty())
            FGerador.wAlerta("XR06", "RECIBO/SITUAÇÃO", "RECIBO/SITUAÇÃO", kArquivoNaoEncontrado);
        else
            protocoloDosCampos = true;
    } else if (temRecibo && !temSituacao) {
        ProtocoloDoRecibo(protocolo);
    } else if (temSituacao && !temRecibo) {
        ProtocoloDaSituacao(protocolo);
    }
    if (protocoloDosCampos)
        protocolo = ProtocoloDosCampos();

    XML_NFe = nfe;
    XML_prot = protocolo;
}

// The signed document's text; chNFe becomes the key of its Id="NFe...".
std::string TProcNFe::CarregarNFe() {
    std::string texto;
    if (ArquivoExiste(PathNFe))
        // The file's bytes, unchanged: the signed document must reach the wrapper as signed.
        texto = fiscstr::BytesDoArquivo(PathNFe);
    else
        FGerador.wAlerta("XR04", "NFE", "NFE", kArquivoNaoEncontrado);

    chNFe = TextoEntre(texto, "Id=\"NFe", "\"");
    if (fiscstr::Trim(chNFe).empty())
        FGerador.wAlerta("XR01", "ID/NFE", "Numero da chave da NFe", kNenhumValor);
    return texto;
}

// The protNFe of a saved receipt answer whose key is this document's (the
// first one when nProt is already known).
void TProcNFe::ProtocoloDoRecibo(std::string& protocolo) {
    if (!ArquivoExiste(PathRetConsReciNFe)) {
        FGerador.wAlerta("XR06", "PROTOCOLO", "PROTOCOLO", kArquivoNaoEncontrado);
        return;
    }
    TLeitor leitor;
    leitor.CarregarArquivo(PathRetConsReciNFe);
    // Alerts of elements passed over are dropped once one matches; alerts
    // raised before (a missing document) stay.
    const size_t alertasAntes = FGerador.ListaDeAlertas.size();
    for (int n = 1;; ++n) {
        const std::string elemento = leitor.rExtrai(1, "protNFe", "", n);
        if (elemento.empty())
            return;
        if (leitor.rCampo(tcStr, "chNFe").AsString() == chNFe)
            nProt = leitor.rCampo(tcStr, "nProt").AsString();
        if (!fiscstr::Trim(nProt).empty()) {
            protocolo = elemento;
            if (protocolo.find("infProt Id") == std::string::npos)
                protocolo = SubstituirSeExiste(
                    protocolo, "<infProt>",
                    "<infProt Id=\"ID" + TextoEntre(elemento, "<nProt>", "</nProt>") + "\">");
            FGerador.ListaDeAlertas.resize(alertasAntes);
            return;
        }
        FGerador.wAlerta("XR01", "PROTOCOLO/NFe", "Numero do protocolo", kNenhumValor);
    }
}

// A protNFe rebuilt from a saved situation answer: the cancellation part for
// a cancelled document, the authorisation part otherwise.
void TProcNFe::ProtocoloDaSituacao(std::string& protocolo) {
    if (!ArquivoExiste(PathRetConsSitNFe)) {
        FGerador.wAlerta("XR06", "SITUAÇÃO", "SITUAÇÃO", kArquivoNaoEncontrado);
        return;
    }
    const std::string s = fiscstr::BytesDoArquivo(PathRetConsSitNFe);
    const std::string status = fiscstr::Trim(TextoEntre(s, "<cStat>", "</cStat>"));
    const bool cancelada = status == "101" || status == "151" || status == "155";
    const std::string g =
        cancelada ? TextoEntre(s, "<infCanc", "</infCanc>") : TextoEntre(s, "<infProt", "</infProt>");

    protocolo = AberturaProtocolo(Versao, "ID" + TextoEntre(g, "<nProt>", "</nProt>"));
    protocolo += ElementoDe("tpAmb", s);
    protocolo += ElementoDe("verAplic", s);
    protocolo += ElementoDe("chNFe", s);
    protocolo += ElementoDe("dhRecbto", g);
    protocolo += ElementoDe("nProt", g);
    protocolo += ElementoDe("digVal", s);
    protocolo += ElementoDe("cStat", s);
    protocolo += ElementoDe("xMotivo", s);
    // The layout takes the message pair only with a message.
    if (!TextoEntre(s, "<xMsg>", "</xMsg>").empty()) {
        protocolo += ElementoDe("cMsg", s);
        protocolo += ElementoDe("xMsg", s);
    }
    protocolo += kFechamentoProtocolo;
}

std::string TProcNFe::ProtocoloDosCampos() const {
    const std::string id = nProt.find("ID") != std::string::npos ? nProt : "ID" + nProt;
    std::string recebimento = DataHoraParaISO(dhRecbto);
    if (Versao >= "3.10")
        recebimento += ObterFusoHorario(UFDoRecibo(), dhRecbto);

    std::string protocolo = AberturaProtocolo(Versao, id);
    protocolo += ElementoTexto("tpAmb", TpAmbToStr(tpAmb));
    protocolo += ElementoTexto("verAplic", verAplic);
    protocolo += ElementoTexto("chNFe", chNFe);
    protocolo += ElementoTexto("dhRecbto", recebimento);
    protocolo += ElementoTexto("nProt", nProt);
    protocolo += ElementoTexto("digVal", digVal);
    protocolo += ElementoTexto("cStat", std::to_string(cStat));
    protocolo += ElementoTexto("xMotivo", xMotivo);
    // The layout takes the message pair only with a message.
    if (!xMsg.empty()) {
        protocolo += ElementoTexto("cMsg", std::to_string(cMsg));
        protocolo += ElementoTexto("xMsg", xMsg);
    }
    protocolo += kFechamentoProtocolo;
    return protocolo;
}

// The state whose clock stamped the receipt: the one that names the
// authority's application, or, for the virtual authorities ("SV..."), the
// state of the key.
std::string TProcNFe::UFDoRecibo() const {
    const std::string prefixo = verAplic.substr(0, 2);
    if (prefixo != "SV")
        return prefixo;
    const std::string codigo = chNFe.substr(0, 2);
    return fiscstr::SoNumeros(codigo) ? CodigoUFParaUF(std::stoi(codigo)) : std::string();
}

void TProcNFe::EscreverWrapper() {
    if (!FGerador.ListaDeAlertas.empty() || XML_NFe.empty() || XML_prot.empty())
        return;
    const size_t inicio = XML_NFe.find("<NFe xmlns");
    const size_t fim = inicio == std::string::npos ? inicio : XML_NFe.find("</NFe>", inicio);
    if (fim == std::string::npos) {
        FGerador.wAlerta("XR02", "NFe", "Documento assinado", "Elemento NFe não encontrado");
        return;
    }
    constexpr std::string_view fechamentoNFe = "</NFe>";

    FGerador.ArquivoFormatoXML.clear();
    FGerador.wGrupo("?xml version=\"1.0\" encoding=\"UTF-8\"?", "", false);
    FGerador.wGrupo("nfeProc versao=\"" + Versao + "\" xmlns=\"" + kNamespaceNFe + "\"");
    FGerador.wTexto(XML_NFe.substr(inicio, fim + fechamentoNFe.size() - inicio));
    FGerador.wTexto(XML_prot);
    FGerador.wGrupo("/nfeProc");
}
