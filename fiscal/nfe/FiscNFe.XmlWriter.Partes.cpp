// The parties and places of the document: emit, avulsa, dest, retirada,
// entrega, autXML and agropecuario.
#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"
#include "fiscal/xml/FiscCampoDocumento.h"
#include "fiscal/xml/FiscFormatoCampo.h"
#include "platform/Exception.h"

namespace {

// Builds the NF-e XML groups for the parties and places: emit with its address, avulsa, dest with
// its address, retirada, entrega, autXML and agropecuario. Each Gerar method reads its part of NFe
// and returns a node. It returns nullptr when the group's key field is blank, or a node list for a
// repeated group. Addresses go through NormatizarMunicipio, which can look up a missing
// municipality code or name in the file named in the options. ValidarMunicipio and ValidarPais
// then raise alerts without stopping the output. GerarDest writes changes back into NFe.Dest and
// gets from GerarEnderDest the state it uses to check the recipient's IE.
constexpr int kMunicipioExterior = 9999999;
constexpr const char* kDescCMun = "Código IBGE do município";
constexpr const char* kDescSiglaUF = "Sigla da UF";
constexpr const char* kDescCPais = "Código do País";
constexpr const char* kDescIE = "Inscrição Estadual";
constexpr const char* kHomologacao = "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";

// Holds the municipality code, name and state exactly as they will be written, after
// NormatizarMunicipio has replaced or completed them.
struct TMunicipio {
    int cMun;
    std::string xMun;
    std::string UF;
};

// A place abroad is written as the "EXTERIOR" municipality; a country code
// of 0 (not informed) counts as Brazil.
TMunicipio NormatizarMunicipio(const TNFeXmlWriterOptions& op, int cMun, const std::string& xMun,
                               const std::string& UF, int cPais) {
    TMunicipio m{cMun, xMun, UF};
    // A foreign country replaces all three fields whatever the options say. A cPais of 0 keeps the
    // input values, while any other non-Brazil code gives 9999999, EXTERIOR and EX.
    if (cPais != CODIGO_BRASIL && cPais != 0) m = {kMunicipioExterior, "EXTERIOR", "EX"};
    // With normalization off, only the foreign replacement applies and missing values stay
    // missing.
    if (!op.NormatizarMunicipios) return m;
    // Only one lookup runs. A missing code is found from the name and state. Otherwise a missing
    // name is found from the code, and UF is then replaced by the state the file returns. A
    // foreign address, with code 9999999 and name EXTERIOR, matches neither branch.
    if (m.cMun == 0 && m.xMun != "EXTERIOR") {
        m.cMun = ObterCodigoMunicipio(m.xMun, m.UF, op.PathArquivoMunicipios);
    } else if (m.xMun.empty() && m.cMun != kMunicipioExterior) {
        TMunicipioUF achado = ObterNomeMunicipio(m.cMun, op.PathArquivoMunicipios, true);
        m.xMun = achado.Municipio;
        m.UF = achado.UF;
    }
    return m;
}

// The municipality, state and country alerts of an address group.
void ValidarMunicipio(TNFeXmlWriter& w, const TMunicipio& m, const std::string& idMun, const std::string& idUF) {
    // Only raises alerts; the caller has already written the values.
    if (!ValidarCodigoMunicipio(m.cMun)) w.wAlerta(idMun, "cMun", kDescCMun, ERR_MSG_INVALIDO);
    if (!ValidarUF(m.UF)) w.wAlerta(idUF, "UF", kDescSiglaUF, ERR_MSG_INVALIDO);
}

void ValidarPais(TNFeXmlWriter& w, int cPais, const std::string& id) {
    // ValidarCodigoPais counts as failing only when it returns -1.
    if (ValidarCodigoPais(cPais) == -1) w.wAlerta(id, "cPais", kDescCPais, ERR_MSG_INVALIDO);
}

// retirada and entrega: the same fields, with F or G in front of the IDs.
template <class TLocal>
TFiscXmlNodePtr GerarLocal(TNFeXmlWriter& w, const TLocal& l, const char* grupo, char letra) {
    // A street that is blank after trimming drops the whole group, and the function returns
    // nullptr.
    if (fiscstr::Trim(l.xLgr).empty()) return nullptr;
    // Builds IDs such as F02a or G07 from the group letter and the shared suffix.
    auto id = [letra](const char* resto) { return std::string(1, letra) + resto; };
    const TNFeXmlWriterOptions& op = w.Opcoes();
    TMunicipio m = NormatizarMunicipio(op, l.cMun, l.xMun, l.UF, l.cPais);
    auto no = w.CreateElement(grupo);
    // The CNPJ or CPF is written only when present.
    if (!l.CNPJCPF.empty()) no->AppendChild(w.AddNodeCNPJCPF(id("02"), id("02a"), l.CNPJCPF, true, false));
    no->AppendChild(w.AddNode(tcStr, id("02b"), "xNome", 2, 60, 0, l.xNome, "Razão social ou Nome"));
    no->AppendChild(w.AddNode(tcStr, id("03"), "xLgr", 2, 60, 1, l.xLgr, "Logradouro"));
    no->AppendChild(w.AddNode(tcStr, id("04"), "nro", 1, 60, 1, AjustarNumeroLogradouro(op.AjustarTagNro, l.nro),
                              "Número do Logradouro"));
    no->AppendChild(w.AddNode(tcStr, id("05"), "xCpl", 1, 60, 0, l.xCpl, "Complemento"));
    no->AppendChild(w.AddNode(tcStr, id("06"), "xBairro", 1, 60, 1, l.xBairro, "Bairro"));
    no->AppendChild(w.AddNode(tcInt, id("07"), "cMun", 1, 7, 1, m.cMun, kDescCMun));
    no->AppendChild(w.AddNode(tcStr, id("08"), "xMun", 2, 60, 1, m.xMun, "Nome do município"));
    no->AppendChild(w.AddNode(tcStr, id("09"), "UF", 2, 2, 1, m.UF, kDescSiglaUF));
    ValidarMunicipio(w, m, id("07"), id("09"));
    no->AppendChild(w.AddNode(tcInt, id("10"), "CEP", 8, 8, 0, l.CEP, "CEP"));
    no->AppendChild(w.AddNode(tcInt, id("11"), "cPais", 2, 4, 0, l.cPais, kDescCPais));
    // The country is checked as stored, not as normalized, so a 0 standing for Brazil reaches
    // ValidarCodigoPais as 0.
    ValidarPais(w, l.cPais, id("11"));
    no->AppendChild(w.AddNode(tcStr, id("12"), "xPais", 2, 60, 0, l.xPais, "Nome do País"));
    no->AppendChild(w.AddNode(tcStr, id("13"), "fone", 6, 14, 0, fiscstr::ApenasNumeros(l.fone), "Telefone"));
    no->AppendChild(w.AddNode(tcStr, id("14"), "email", 1, 60, 0, l.Email, "Endereço de E-mail"));
    no->AppendChild(w.AddNode(tcStr, id("15"), "IE", 2, 14, 0, fiscstr::ApenasNumeros(l.IE), kDescIE));
    return no;
}

// ValidarISUF raises for a malformed number: that is an invalid number here.
bool ISUFValida(const std::string& isuf) {
    // Only EConvertError becomes false; any other exception from ValidarISUF still propagates to
    // the caller.
    try {
        return ValidarISUF(isuf);
    } catch (const EConvertError&) {
        return false;
    }
}

} // namespace

TFiscXmlNodePtr TNFeXmlWriter::GerarEmit() {
    const TEmit& emit = NFe.Emit;
    auto no = CreateElement("emit");
    no->AppendChild(AddNodeCNPJCPF("C02", "C02a", emit.CNPJCPF, true, true));
    no->AppendChild(AddNode(tcStr, "C03", "xNome", 2, 60, 1, emit.xNome, "Razão social ou Nome"));
    no->AppendChild(AddNode(tcStr, "C04", "xFant", 1, 60, 0, emit.xFant, "Nome fantasia"));
    no->AppendChild(GerarEnderEmit());
    // The literal ISENTO is kept as is. Any other IE is written as digits only, while the checks
    // below use the stored value.
    std::string ie = emit.IE == "ISENTO" ? emit.IE : fiscstr::ApenasNumeros(emit.IE);
    no->AppendChild(AddNode(tcStr, "C17", "IE", 0, 14, 1, ie, kDescIE));
    // The check uses the state derived from ide.cUF, not the address. An empty IE gets the
    // empty-value alert instead of a validity check.
    if (Opcoes().ValidarInscricoes && NFe.Ide.procEmi != peAvulsaFisco) {
        if (emit.IE.empty())
            wAlerta("C17", "IE", kDescIE, ERR_MSG_VAZIO);
        else if (!ValidarIE(emit.IE, CodigoUFParaUF(NFe.Ide.cUF)))
            wAlerta("C17", "IE", kDescIE, ERR_MSG_INVALIDO);
    }
    no->AppendChild(AddNode(tcStr, "C18", "IEST", 2, 14, 0, emit.IEST,
                            "Inscrição Estadual do Substituto tributário"));
    no->AppendChild(AddNode(tcStr, "C19", "IM", 1, 15, 0, emit.IM, "Inscrição Municipal"));
    // CNAE is written only together with a municipal registration.
    if (!emit.IM.empty())
        no->AppendChild(AddNode(tcStr, "C20", "CNAE", 7, 7, 0, emit.CNAE,
                                "Classificação Nacional de Atividades Econômicas"));
    // CRT is written from layout version 2 on.
    if (NFe.infNFe.Versao >= 2)
        no->AppendChild(AddNode(tcStr, "C21", "CRT", 1, 1, 1, CRTToStr(emit.CRT), "Código de Regime Tributário"));
    return no;
}

// The emitter is always in Brazil, whatever country its address holds.
TFiscXmlNodePtr TNFeXmlWriter::GerarEnderEmit() {
    const TenderEmit& e = NFe.Emit.EnderEmit;
    // With Brazil passed as the country, the EXTERIOR branch never runs, and only the lookups can
    // change the values.
    TMunicipio m = NormatizarMunicipio(Opcoes(), e.cMun, e.xMun, e.UF, CODIGO_BRASIL);
    auto no = CreateElement("enderEmit");
    no->AppendChild(AddNode(tcStr, "C06", "xLgr", 2, 60, 1, e.xLgr, "Logradouro"));
    no->AppendChild(AddNode(tcStr, "C07", "nro", 1, 60, 1, AjustarNumeroLogradouro(Opcoes().AjustarTagNro, e.nro),
                            "Número do Logradouro"));
    no->AppendChild(AddNode(tcStr, "C08", "xCpl", 1, 60, 0, e.xCpl, "Complemento"));
    no->AppendChild(AddNode(tcStr, "C09", "xBairro", 2, 60, 1, e.xBairro, "Bairro"));
    no->AppendChild(AddNode(tcInt, "C10", "cMun", 1, 7, 1, m.cMun, kDescCMun));
    no->AppendChild(AddNode(tcStr, "C11", "xMun", 2, 60, 1, m.xMun, "Nome do município"));
    no->AppendChild(AddNode(tcStr, "C12", "UF", 2, 2, 1, m.UF, kDescSiglaUF));
    ValidarMunicipio(*this, m, "C10", "C12");
    no->AppendChild(AddNode(tcInt, "C13", "CEP", 8, 8, 1, e.CEP, "CEP"));
    // cPais is written from the constant, and xPais from the stored address.
    no->AppendChild(AddNode(tcInt, "C14", "cPais", 4, 4, 0, CODIGO_BRASIL, kDescCPais));
    no->AppendChild(AddNode(tcStr, "C15", "xPais", 1, 60, 0, e.xPais, "Nome do País"));
    no->AppendChild(AddNode(tcStr, "C16", "fone", 6, 14, 0, fiscstr::ApenasNumeros(e.fone), "Telefone"));
    return no;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarAvulsa() {
    const TAvulsa& a = NFe.Avulsa;
    // A CNPJ that is blank after trimming means there is no avulsa group.
    if (fiscstr::Trim(a.CNPJ).empty()) return nullptr;
    auto no = CreateElement("avulsa");
    no->AppendChild(AddNode(tcStr, "D02", "CNPJ", 14, 14, 1, a.CNPJ, "CNPJ(MF)"));
    no->AppendChild(AddNode(tcStr, "D03", "xOrgao", 1, 60, 1, a.xOrgao, "Orgão emitente"));
    no->AppendChild(AddNode(tcStr, "D04", "matr", 1, 60, 1, a.matr, "Matrícula do agente"));
    no->AppendChild(AddNode(tcStr, "D05", "xAgente", 1, 60, 1, a.xAgente, "Nome do agente"));
    no->AppendChild(AddNode(tcStr, "D06", "fone", 6, 14, 0, fiscstr::ApenasNumeros(a.fone), "Telefone"));
    no->AppendChild(AddNode(tcStr, "D07", "UF", 2, 2, 1, a.UF, kDescSiglaUF));
    if (!ValidarUF(a.UF)) wAlerta("D07", "UF", kDescSiglaUF, ERR_MSG_INVALIDO);
    no->AppendChild(AddNode(tcStr, "D08", "nDAR", 1, 60, 0, a.nDAR, "Número do Documento Arrecadação de Receita"));
    no->AppendChild(AddNode(tcDat, "D09", "dEmi", 10, 10, 0, a.dEmi, "Data de emissão"));
    no->AppendChild(AddNode(tcDe2, "D10", "vDAR", 1, 15, 0, a.vDAR,
                            "Valor total constante no Documento de arrecadação de Receita"));
    no->AppendChild(AddNode(tcStr, "D11", "repEmi", 1, 60, 1, a.repEmi, "Repartição Fiscal emitente"));
    no->AppendChild(AddNode(tcDat, "D12", "dPag", 10, 10, 0, a.dPag, "Data de pagamento do Documento de Arrecadação"));
    return no;
}

// Takes NFe.Dest by non-const reference because it changes it. The homologation name and, below
// version 3.1, the indIEDest value are written back into the document data and stay changed after
// the call.
TFiscXmlNodePtr TNFeXmlWriter::GerarDest() {
    TDest& dest = NFe.Dest;
    const double versao = NFe.infNFe.Versao;
    const bool modelo55 = NFe.Ide.modelo == 55;
    auto no = CreateElement("dest");
    const int cPais = dest.EnderDest.cPais;
    // From version 3 a recipient is identified by idEstrangeiro when that field is set or the
    // address country is neither 0 nor Brazil. Otherwise CNPJCPF is written. For example, version
    // 4 with a foreign country and no idEstrangeiro writes an empty idEstrangeiro.
    if (versao >= 3 && (!dest.idEstrangeiro.empty() || (cPais != 0 && cPais != CODIGO_BRASIL)))
        no->AppendChild(AddNode(tcStr, "E03a", "idEstrangeiro", 0, 20, 1, dest.idEstrangeiro,
                                "Documento de Identificação do Estrangeiro"));
    else
        no->AppendChild(AddNodeCNPJCPF("E02", "E03", dest.CNPJCPF, modelo55, true));
    // In the homologation environment the stored name is overwritten with the fixed homologation
    // text before it is written.
    if (NFe.Ide.tpAmb == taHomologacao) dest.xNome = kHomologacao;
    no->AppendChild(AddNode(tcStr, "E04", "xNome", 2, 60, modelo55 ? 1 : 0, dest.xNome, "Razão social ou Nome"));
    // uf is set only when GerarEnderDest runs, and it is the state used by the IE check below.
    std::string uf;
    // Model 55 always writes the address; other models write it only when a street is given.
    if (modelo55 || !dest.EnderDest.xLgr.empty()) no->AppendChild(GerarEnderDest(uf));
    if (versao >= 3.1)
        no->AppendChild(AddNode(tcStr, "E16a", "indIEDest", 1, 1, 1, IndIEDestToStr(dest.indIEDest),
                                "Indicador da IE do Destinatário"));
    else
        dest.indIEDest = inContribuinte;
    // IE is written when indIEDest is not inIsento and either an IE is present or the version is
    // below 3. For example, version 2 with no IE forces inContribuinte above and writes an empty
    // E17.
    if (dest.indIEDest != inIsento && (!dest.IE.empty() || versao < 3)) {
        if (dest.IE.empty() || dest.IE == "ISENTO")
            no->AppendChild(AddNode(tcStr, "E17", "IE", 0, 14, 1, dest.IE, kDescIE));
        else if (!fiscstr::Trim(dest.IE).empty() || NFe.Ide.modelo != 65)
            no->AppendChild(AddNode(tcStr, "E17", "IE", 0, 14, 1, fiscstr::ApenasNumeros(dest.IE), kDescIE));
        // Validation uses the state from the recipient's address and skips empty and ISENTO
        // values.
        if (Opcoes().ValidarInscricoes && !dest.IE.empty() && dest.IE != "ISENTO" && !ValidarIE(dest.IE, uf))
            wAlerta("E17", "IE", kDescIE, ERR_MSG_INVALIDO);
    }
    const char* descISUF = "Inscrição na SUFRAMA";
    no->AppendChild(AddNode(tcStr, "E18", "ISUF", 8, 9, 0, dest.ISUF, descISUF));
    // ISUFValida turns a malformed number into the invalid alert instead of an exception.
    if (Opcoes().ValidarInscricoes && !dest.ISUF.empty() && !ISUFValida(dest.ISUF))
        wAlerta("E18", "ISUF", descISUF, ERR_MSG_INVALIDO);
    no->AppendChild(AddNode(tcStr, "E18a", "IM", 1, 15, 0, dest.IM, "Inscrição Municipal"));
    no->AppendChild(AddNode(tcStr, "E19", "email", 1, 60, 0, dest.Email, "Endereço de E-mail"));
    return no;
}

// Hands back in UF the state it wrote, for the check of the recipient's IE.
TFiscXmlNodePtr TNFeXmlWriter::GerarEnderDest(std::string& UF) {
    const TEnderDest& e = NFe.Dest.EnderDest;
    // The stored country is used, so a foreign address hands EX back to GerarDest as the state.
    TMunicipio m = NormatizarMunicipio(Opcoes(), e.cMun, e.xMun, e.UF, e.cPais);
    UF = m.UF;
    auto no = CreateElement("enderDest");
    no->AppendChild(AddNode(tcStr, "E06", "xLgr", 2, 60, 1, e.xLgr, "Logradouro"));
    no->AppendChild(AddNode(tcStr, "E07", "nro", 1, 60, 1, AjustarNumeroLogradouro(Opcoes().AjustarTagNro, e.nro),
                            "Número do Logradouro"));
    no->AppendChild(AddNode(tcStr, "E08", "xCpl", 1, 60, 0, e.xCpl, "Complemento"));
    no->AppendChild(AddNode(tcStr, "E09", "xBairro", 1, 60, 1, e.xBairro, "Bairro"));
    no->AppendChild(AddNode(tcInt, "E10", "cMun", 1, 7, 1, m.cMun, kDescCMun));
    no->AppendChild(AddNode(tcStr, "E11", "xMun", 2, 60, 1, m.xMun, "Nome do município"));
    no->AppendChild(AddNode(tcStr, "E12", "UF", 2, 2, 1, m.UF, kDescSiglaUF));
    ValidarMunicipio(*this, m, "E10", "E12");
    no->AppendChild(AddNode(tcInt, "E13", "CEP", 8, 8, 0, e.CEP, "CEP"));
    no->AppendChild(AddNode(tcInt, "E14", "cPais", 2, 4, 0, e.cPais, kDescCPais));
    ValidarPais(*this, e.cPais, "E14");
    no->AppendChild(AddNode(tcStr, "E15", "xPais", 2, 60, 0, e.xPais, "Nome do País"));
    no->AppendChild(AddNode(tcStr, "E16", "fone", 6, 14, 0, fiscstr::ApenasNumeros(e.fone), "Telefone"));
    return no;
}

// retirada and entrega share GerarLocal; only the record, the element name and the ID letter
// differ.
TFiscXmlNodePtr TNFeXmlWriter::GerarRetirada() { return GerarLocal(*this, NFe.Retirada, "retirada", 'F'); }

TFiscXmlNodePtr TNFeXmlWriter::GerarEntrega() { return GerarLocal(*this, NFe.Entrega, "entrega", 'G'); }

// Writes one autXML per entry, then checks the count against 10.
TFiscXmlNodes TNFeXmlWriter::GerarAutXML() {
    TFiscXmlNodes nos;
    for (const TautXMLCollectionItem& aut : NFe.autXML) {
        auto no = CreateElement("autXML");
        no->AppendChild(AddNodeCNPJCPF("G51", "G52", aut.CNPJCPF, true, true));
        nos.push_back(std::move(no));
    }
    AlertaLimite(NFe.autXML.Count(), 10, "G50", "autXML", "");
    return nos;
}

TFiscXmlNodePtr TNFeXmlWriter::GerarAgropecuario() {
    const Tagropecuario& agro = NFe.agropecuario;
    // Any defensivo entry takes precedence, and guiaTransito is then not written at all.
    if (!agro.defensivo.Empty()) {
        auto no = CreateElement("agropecuario");
        for (const TdefensivoCollectionItem& d : agro.defensivo) {
            // AppendChild returns the attached child, so the defensivo fields are added to the
            // node already placed in the tree.
            TFiscXmlNode* def = no->AppendChild(CreateElement("defensivo"));
            def->AppendChild(AddNode(tcStr, "ZF03", "nReceituario", 1, 30, 1, d.nReceituario, ""));
            def->AppendChild(AddNode(tcStr, "ZF03a", "CPFRespTec", 1, 11, 1, d.CPFRespTec, ""));
        }
        AlertaLimite(agro.defensivo.Count(), 20, "ZF02", "defensivo", "");
        return no;
    }
    const TguiaTransito& g = agro.guiaTransito;
    // With no defensivo entries and a tpGuia of tpgNenhum, there is no agropecuario group.
    if (g.tpGuia == tpgNenhum) return nullptr;
    auto no = CreateElement("agropecuario");
    TFiscXmlNode* guia = no->AppendChild(CreateElement("guiaTransito"));
    guia->AppendChild(AddNode(tcStr, "ZF06", "tpGuia", 0, 1, 1, TpGuiaToStr(g.tpGuia), ""));
    guia->AppendChild(AddNode(tcStr, "ZF05", "UFGuia", 0, 2, 1, g.UFGuia, ""));
    guia->AppendChild(AddNode(tcStr, "ZF07", "serieGuia", 1, 9, 0, g.serieGuia, ""));
    guia->AppendChild(AddNode(tcInt, "ZF08", "nGuia", 1, 9, 1, g.nGuia, ""));
    return no;
}
