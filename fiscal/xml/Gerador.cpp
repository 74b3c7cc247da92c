/*
 * Builds XML as a plain string: wGrupo and wCampo append to ArquivoFormatoXML, using the same
 * field formatting and alerts as the tree writer. wGrupo keeps the indent level in
 * Opcoes.NivelIdentacao and the path of open groups in FTagNivel, which every alert line carries.
 * Alongside, the gt methods fill ArquivoFormatoTXT from LayoutArquivoTXT: gtNivel copies a level's
 * lines, gtCampo fills their "|TAG¨" marks, and gtAjustarRegistros tidies the result at the end.
 * Openings and closings must come in matching pairs, or the level and path drift.
 */
#include "fiscal/xml/Gerador.h"

#include "platform/ArquivoAtomico.h"
#include "fiscal/xml/FiscCampoDocumento.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/xml/FiscXmlRotinas.h"
#include "platform/Exception.h"

namespace {

const std::string Trema = "\xC2\xA8";  // the layout's placeholder mark "¨"

// True when `texto` begins with one of the "|"-separated entries of `lista`.
bool CasaLista(const std::string& lista, const std::string& texto) {
    size_t i = 0;
    while (i < lista.size()) {
        size_t f = lista.find('|', i);
        if (f == std::string::npos) f = lista.size();
        // Empty entries are skipped, so "|det|prod|" tests "det" and "prod": "det nItem=\"1\""
        // matches, "dest" does not.
        if (f > i && texto.starts_with(std::string_view(lista).substr(i, f - i))) return true;
        i = f + 1;
    }
    return false;
}

// Splits on "\r" only; the trailing "\r" that JuntarLinhas adds makes no empty last line, so the
// two round-trip.
std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> r;
    size_t i = 0;
    while (i < texto.size()) {
        size_t f = texto.find('\r', i);
        if (f == std::string::npos) f = texto.size();
        r.push_back(texto.substr(i, f - i));
        i = f + 1;
    }
    return r;
}

std::string JuntarLinhas(const std::vector<std::string>& linhas) {
    std::string r;
    for (const auto& l : linhas) r += l + "\r";
    return r;
}

// The generator's field and alert writers, as the shared CNPJ/CPF logic takes them.
auto CampoDe(TGerador& g) {
    // The 0 only fills the result slot of the field callable; the field itself is already appended
    // to ArquivoFormatoXML.
    return [&g](TFiscTipoCampo t, const std::string& id, const std::string& tag, int mn, int mx, int oc,
                const std::string& v, const std::string& d) {
        g.wCampo(t, id, tag, mn, mx, oc, v, d);
        return 0;
    };
}

auto AlertaDe(TGerador& g) {
    return [&g](const std::string& id, const std::string& tag, const std::string& d, const std::string& a) {
        g.wAlerta(id, tag, d, a);
    };
}

} // namespace

std::string TGerador::Recuo() const {
    // Example: TamanhoIdentacao 3 at level 2 gives six spaces; level zero, or a level driven below
    // zero, gives none.
    int n = Opcoes.TamanhoIdentacao * Opcoes.NivelIdentacao;
    return n > 0 ? std::string(static_cast<size_t>(n), ' ') : std::string();
}

void TGerador::AtualizarTagNivel(const std::string& texto) {
    // Entries of FIgnorarTagNivel never enter or leave the path.
    if (CasaLista(FIgnorarTagNivel, texto)) return;
    if (!texto.starts_with('/')) {
        FTagNivel += "<" + texto + ">";
        return;
    }
    std::string nome = texto.substr(1);
    // Any closing name beginning with "det" cuts the path from the first "<det" to its end, since
    // an item opens with attributes ("<det nItem=\"1\">") and would not match the exact search
    // below; groups nested inside go with it.
    if (nome.starts_with("det")) {
        size_t p = FTagNivel.find("<det");
        if (p != std::string::npos) FTagNivel.erase(p);
        return;
    }
    // Other closings remove the first exact "<name>", which only matches a group opened without
    // attributes.
    size_t p = FTagNivel.find("<" + nome + ">");
    if (p != std::string::npos) FTagNivel.erase(p, nome.size() + 2);
}

void TGerador::wGrupo(const std::string& TAG, const std::string& ID, bool Identar) {
    bool fechamento = TAG.starts_with('/');
    std::string texto = fechamento ? "/" + Prefixo + TAG.substr(1) : Prefixo + TAG;
    // Every group, opening or closing, sets IDNivel for the layout calls that follow.
    gtNivel(ID);
    size_t igual = texto.find('=');
    // For "det nItem=\"1\"" this passes nItem with "1" to gtCampo; only the first quoted attribute
    // is looked at.
    if (igual != std::string::npos) {
        size_t q = texto.find_first_not_of(' ', igual + 1);
        if (q != std::string::npos && texto[q] == '"') {
            size_t branco = texto.find(' ');
            size_t a1 = texto.find('"'), a2 = texto.find('"', a1 + 1);
            if (branco != std::string::npos && branco < igual && a2 != std::string::npos)
                gtCampo(texto.substr(branco + 1, igual - branco - 1), texto.substr(a1 + 1, a2 - a1 - 1));
        }
    }
    AtualizarTagNivel(texto);
    // Closing lowers the level before writing and opening raises it after, so with
    // TamanhoIdentacao 3 "<det>" sits at column 0, its fields at 3, and "</det>" back at 0.
    if (fechamento && Identar) --Opcoes.NivelIdentacao;
    // A text matching FIgnorarTagIdentacao lowers the level once more each time it is written.
    if (CasaLista(FIgnorarTagIdentacao, texto)) --Opcoes.NivelIdentacao;
    ArquivoFormatoXML += Opcoes.IdentarXML ? Recuo() + "<" + texto + ">\r\n" : "<" + texto + ">";
    if (!fechamento && Identar) ++Opcoes.NivelIdentacao;
}

void TGerador::wCampo(TFiscTipoCampo Tipo, const std::string& ID, const std::string& TAG, int min, int max,
                      int ocorrencias, const TFiscValor& valor, const std::string& Descricao, bool ParseTextoXML,
                      const std::string& Atributo) {
    if (ocorrencias < 0) return;
    // The written tag carries Prefixo; alerts use TAG as given.
    std::string tag = Prefixo + fiscstr::Trim(TAG);
    TFiscRegrasCampo regras{Opcoes.DecimalChar, Opcoes.SuprimirDecimais, true};
    TFiscCampoFormatado campo = FormatarCampo(Tipo, valor, min, max, ocorrencias, regras);
    if (Tipo == tcEsp && campo.ConteudoInvalido) wAlerta(ID, TAG, Descricao, ERR_MSG_INVALIDO);
    wAlerta(ID, TAG, Descricao, AlertaCampo(campo, ocorrencias, valor, regras));
    if (Opcoes.SomenteValidar) return;
    // The layout mark is filled even for an optional empty field that is not written, with empty
    // text.
    gtCampo(tag, campo.Vazio ? std::string() : campo.Texto);
    // Atributo is written as it stands, so it must already be a complete name="value" text, unlike
    // the tree writer's name=value split.
    std::string atributo = Atributo.empty() ? std::string() : " " + Atributo;
    std::string elemento;
    // Required and empty gives "<tag/>" or "<tag></tag>" by TagVaziaNoFormatoResumido; optional
    // and empty falls to the return below.
    if (ocorrencias == 1 && campo.Vazio) {
        elemento = Opcoes.TagVaziaNoFormatoResumido ? "<" + tag + atributo + "/>"
                                                    : "<" + tag + atributo + "></" + tag + ">";
    } else if (ocorrencias == 1 || !campo.Vazio) {
        // With ParseTextoXML false the text goes in unfiltered and must already be valid XML
        // content.
        std::string conteudo = ParseTextoXML ? FiltrarTextoGerador(Opcoes.RetirarEspacos, campo.Texto,
                                                                   Opcoes.RetirarAcentos, Opcoes.QuebraLinha)
                                             : campo.Texto;
        elemento = "<" + tag + atributo + ">" + conteudo + "</" + tag + ">";
    } else {
        return;
    }
    ArquivoFormatoXML += Opcoes.IdentarXML ? Recuo() + elemento + "\r\n" : elemento;
}

void TGerador::wCampoCNPJCPF(const std::string& ID1, const std::string& ID2, const std::string& CNPJCPF,
                             bool obrigatorio, bool PreencheZeros) {
    EscreverCampoCNPJCPF(
        ID1, ID2, CNPJCPF, obrigatorio, PreencheZeros,
        CampoDe(*this), AlertaDe(*this));
}

void TGerador::wCampoCNPJ(const std::string& ID, const std::string& CNPJ, int cPais, bool obrigatorio) {
    EscreverCampoDocumentoPais(
        ID, "CNPJ", 14, "CNPJ(MF)", CNPJ, cPais, obrigatorio, [](const std::string& v) { return ValidarCNPJ(v); },
        CampoDe(*this), AlertaDe(*this));
}

void TGerador::wCampoCPF(const std::string& ID, const std::string& CPF, int cPais, bool obrigatorio) {
    EscreverCampoDocumentoPais(
        ID, "CPF", 11, "CPF", CPF, cPais, obrigatorio, [](const std::string& v) { return ValidarCPF(v); },
        CampoDe(*this), AlertaDe(*this));
}

void TGerador::wAlerta(const std::string& ID, const std::string& TAG, const std::string& Descricao,
                       const std::string& Alerta) {
    if (fiscstr::Trim(Alerta).empty()) return;
    // Each line carries FTagNivel as it stands now, placing the field inside the open groups.
    ListaDeAlertas.push_back(LinhaAlerta(Opcoes.FormatoAlerta, FTagNivel, ID, TAG, Descricao, Alerta));
}

bool TGerador::SalvarArquivo(const std::string& CaminhoArquivo, TFormatoGravacao FormatoGravacao) const {
    arquivo::GravarAtomico(CaminhoArquivo, (FormatoGravacao == fgTXT ? ArquivoFormatoTXT : ArquivoFormatoXML) + "\r\n");
    return true;
}

void TGerador::gtNivel(const std::string& ID) {
    // IDNivel is set even without a layout; lines match when their upper-cased text holds
    // "<IDNIVEL>", so "det" copies every line with "<DET>", each ended by "\r".
    IDNivel = fiscstr::Upper(ID);
    if (LayoutArquivoTXT.empty() || ID.empty()) return;
    for (const auto& linha : LayoutArquivoTXT)
        if (fiscstr::Upper(linha).find("<" + IDNivel + ">") != std::string::npos) ArquivoFormatoTXT += linha + "\r";
}

void TGerador::gtCampo(const std::string& Tag, const std::string& ConteudoProcessado) {
    if (LayoutArquivoTXT.empty()) return;
    // Example: Tag "cProd" makes the mark "|CPROD¨"; in every line of the current level its first
    // occurrence becomes "|" plus the content, so lines copied for earlier items that are still
    // marked are filled too.
    std::string marca = "|" + fiscstr::Upper(fiscstr::Trim(Tag)) + Trema;
    std::vector<std::string> linhas = Linhas(ArquivoFormatoTXT);
    for (auto& linha : linhas) {
        std::string alta = fiscstr::Upper(linha);
        size_t p = alta.find(marca);
        if (alta.find("<" + IDNivel + ">") == std::string::npos || p == std::string::npos) continue;
        linha.replace(p, marca.size(), "|" + ConteudoProcessado);
    }
    ArquivoFormatoTXT = JuntarLinhas(linhas);
}

// Final pass: drops copied lines no field touched, puts ID in place of "^ID^", blanks leftover
// marks to "|", strips the leading level tag and lowers the last letter of the record name.
// Example: "<C>C02A|123|" becomes "C02a|123|".
void TGerador::gtAjustarRegistros(const std::string& ID) {
    if (LayoutArquivoTXT.empty()) return;
    std::vector<std::string> marcas;
    for (const auto& linha : LayoutArquivoTXT) {
        for (size_t t = linha.find(Trema); t != std::string::npos; t = linha.find(Trema, t + 1)) {
            // A mark runs from the bar before the "¨" through the "¨", such as "|CPROD¨".
            size_t barra = linha.rfind('|', t);
            if (barra != std::string::npos) marcas.push_back(linha.substr(barra, t + Trema.size() - barra));
        }
    }
    std::vector<std::string> saida;
    for (std::string linha : Linhas(ArquivoFormatoTXT)) {
        bool intacta = false;
        // A line still identical to a marked layout line was copied but never filled.
        for (const auto& l : LayoutArquivoTXT) intacta = intacta || (l == linha && l.find(Trema) != std::string::npos);
        if (intacta) continue;
        linha = fiscstr::ReplaceAll(linha, "^ID^", ID);
        for (const auto& m : marcas) linha = fiscstr::ReplaceAll(linha, m, "|");
        size_t gt = linha.find('>');
        if (gt != std::string::npos) linha = fiscstr::Trim(linha.substr(gt + 1));
        std::string registro = linha.substr(0, linha.find('|'));
        // Record names of one or two characters and "NOTA FISCAL" keep their case; a line with no
        // "|" counts wholly as record name.
        if (registro.size() > 2 && registro != "NOTA FISCAL") {
            char& ultimo = linha[registro.size() - 1];
            if (ultimo >= 'A' && ultimo <= 'Z') ultimo = static_cast<char>(ultimo - 'A' + 'a');
        }
        saida.push_back(linha);
    }
    ArquivoFormatoTXT = JuntarLinhas(saida);
}
