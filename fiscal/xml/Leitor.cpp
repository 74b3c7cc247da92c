/*
 * Reads XML by plain text search. The file goes into Arquivo, and rExtrai cuts a group out of the
 * text kept for the level above, storing it in its own FNivel slot and in Grupo. rCampo,
 * rCampoCNPJCPF and rAtributo then search only Grupo. Slot 0 is refreshed from Arquivo on every
 * rExtrai, so level 1 always searches the whole file, while level n reads whatever level n-1 last
 * extracted. GroupStore and GroupRestore keep a stack of Grupo values for returning to an outer
 * group.
 */
#include "fiscal/xml/Leitor.h"

#include <istream>
#include <iterator>
#include <tuple>

#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/xml/FiscXmlRotinas.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"

namespace {

// Slot 0 holds the whole file, slots 1 to 10 the extracted groups.
constexpr int NiveisLeitor = 11;

// Positions are 1-based, as the date layouts below show (year at 1, month at 6 in YYYY-MM-DD).
int N(const std::string& t, size_t pos, size_t len) { return fiscstr::NumeroNaPosicao(t, pos, len); }

// Seconds (and a missing time) read as 0 when they are not a number.
int NOuZero(const std::string& t, size_t pos, size_t len) {
    try {
        return N(t, pos, len);
    } catch (const EConvertError&) {
        return 0;
    }
}

// A time part: nothing written there reads as 0, other text must be a number.
int NHora(const std::string& t, size_t pos, size_t len) { return pos > t.size() ? 0 : N(t, pos, len); }

TDateTime DataHora(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0) {
    return EncodeDateTime(ano, mes, dia, hora, minuto, segundo);
}

TDateTime LerDatHor(const std::string& c) {
    // Without "/" the text is YYYY-MM-DDThh:mm:ss: year at 1, month 6, day 9, hour 12, minute 15,
    // seconds 18; a bare 10-character date leaves the hour and minute positions past the end, so
    // they read 0.
    if (c.find('/') == std::string::npos)
        return DataHora(N(c, 1, 4), N(c, 6, 2), N(c, 9, 2), NHora(c, 12, 2), NHora(c, 15, 2), NOuZero(c, 18, 2));
    // DD/MM/YYYY form: day at 1, month 4, year 7; the time starts at 12 when the 11th character is
    // "T" or a space, else at 11.
    size_t h = c.size() >= 11 && (c[10] == 'T' || c[10] == ' ') ? 12 : 11;
    return DataHora(N(c, 7, 4), N(c, 4, 2), N(c, 1, 2), NHora(c, h, 2), NHora(c, h + 3, 2), NOuZero(c, h + 6, 2));
}

} // namespace

TLeitor::TLeitor() : FNivel(NiveisLeitor) {}

bool TLeitor::CarregarArquivo(const std::string& caminho) {
    Arquivo = fiscstr::CarregarLinhasCRLF(caminho);
    return true;
}

bool TLeitor::CarregarArquivo(std::istream& stream) {
    Arquivo = utf8::FromWin1252(std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>()));
    return true;
}

std::string TLeitor::rExtrai(int nivel, const std::string& TagInicio, const std::string& TagFim, int item) {
    if (nivel < 1 || nivel >= NiveisLeitor)
        throw EListError("Índice fora da lista (" + std::to_string(nivel) + ")");
    // Refreshed on each call so level 1 always searches the current Arquivo; Grupo is cleared so a
    // miss leaves it empty.
    FNivel[0] = Arquivo;
    Grupo.clear();
    std::string texto = FNivel[nivel - 1];
    std::string fim = fiscstr::Trim(TagFim).empty() ? TagInicio : TagFim;
    std::string fechamento = "</" + fiscstr::Trim(fim) + ">";
    // Closing falls back to "</fim:" when "</fim>" is absent; opening tries "<tag>", then "<tag "
    // for a tag with attributes, then "<tag:", each only when the previous form appears nowhere in
    // the level text.
    if (texto.find(fechamento) == std::string::npos) fechamento = "</" + fim + ":";
    std::string abertura = "<" + fiscstr::Trim(TagInicio) + ">";
    if (texto.find(abertura) == std::string::npos) abertura = "<" + TagInicio + " ";
    if (texto.find(abertura) == std::string::npos) abertura = "<" + TagInicio + ":";
    // For item n the text through each of the first n-1 closings is dropped, so item 2 of
    // "<a>1</a><a>2</a>" is searched in "<a>2</a>".
    for (int i = 1; i < item; ++i) {
        size_t f = texto.find(fechamento);
        if (f == std::string::npos) return {};
        texto.erase(0, f + fechamento.size());
    }
    size_t f = texto.find(fechamento);
    if (f == std::string::npos) return {};
    // Cuts after the next closing; the result then runs from the opening to the '>' ending that
    // closing, with trailing spaces removed.
    texto.erase(f + fechamento.size());
    size_t a = texto.find(abertura);
    if (a == std::string::npos) return {};
    size_t fimTag = texto.find('>', texto.find(fechamento, a));
    std::string r = texto.substr(a, fimTag == std::string::npos ? std::string::npos : fimTag + 1 - a);
    r.erase(r.find_last_not_of(' ') + 1);
    FNivel[nivel] = r;
    Grupo = r;
    return r;
}

TFiscValor TLeitor::rCampo(TFiscTipoCampo Tipo, const std::string& TAG, const std::string& TAGparada) {
    std::string tag = fiscstr::Upper(fiscstr::Trim(TAG));
    std::string g = fiscstr::Upper(Grupo);
    const std::string abre = "<" + tag + ">", fecha = "</" + tag + ">";
    // Tags are found in upper-cased copies, so the search ignores case, and the content is taken
    // from Grupo at the same positions.
    size_t inicio = g.find(abre), fim = g.find(fecha);
    size_t limite = fim;
    if (!TAGparada.empty()) {
        limite = g.find("<" + fiscstr::Upper(fiscstr::Trim(TAGparada)) + ">");
        // A stop tag that is absent counts as sitting at the field's opening.
        if (limite == std::string::npos) limite = inicio;
    }
    std::string conteudo;
    // When the stop tag comes before the field's opening, the field belongs to a later group and
    // reads as empty.
    bool escondido = limite != std::string::npos && inicio != std::string::npos && limite < inicio;
    if (!escondido && fim != std::string::npos) {
        size_t b = std::string::npos;
        // Without an exact "<TAG>" opening the content starts after the last '>' before the limit;
        // for "<vProd x=\"1\">10.00</vProd>" with no stop tag that gives "10.00".
        if (inicio != std::string::npos) b = inicio + abre.size();
        else if (limite != std::string::npos && limite > 0 && g.rfind('>', limite - 1) != std::string::npos)
            b = g.rfind('>', limite - 1) + 1;
        if (b != std::string::npos && fim > b) conteudo = fiscstr::Trim(Grupo.substr(b, fim - b));
    }
    switch (Tipo) {
    case tcStr: return DecodificarEntidadesHtml(conteudo);
    case tcEsp: return conteudo;
    case tcInt: return conteudo.empty() ? 0 : fiscstr::InteiroDosDigitos<std::int32_t>(conteudo);
    case tcInt64: return conteudo.empty() ? 0 : fiscstr::InteiroDosDigitos<std::int64_t>(conteudo);
    default: break;
    }
    if (CasasDecimais(Tipo) > 0) return LerDecimalTexto(conteudo, Tipo, FloatIsIntString);
    const std::string& c = conteudo;
    switch (Tipo) {
    // These types are never read here: they raise an Exception whatever the content, even empty.
    case tcBool:
    case tcStrOrig:
    case tcNumStr:
    case tcDatUSA:
    case tcBoolStr:
        throw Exception("Tag <" + tag + "> com conteúdo inválido. " + conteudo);
    default: break;
    }
    // Every remaining type, date or not, comes back as an empty TDateTime when the content is
    // empty.
    if (c.empty()) return TDateTime();
    switch (Tipo) {
    // Formats: tcDat YYYY-MM-DD, tcDatCFe YYYYMMDD, tcDatHorCFe YYYYMMDDhhmmss, tcDatVcto
    // DD/MM/YYYY, tcDatBol DDMMYYYY, tcHor hh:mm:ss, tcHorCFe hhmmss.
    case tcDat: return DataHora(N(c, 1, 4), N(c, 6, 2), N(c, 9, 2));
    case tcDatHor: return LerDatHor(c);
    case tcDatCFe: return DataHora(N(c, 1, 4), N(c, 5, 2), N(c, 7, 2));
    case tcDatHorCFe: return DataHora(N(c, 1, 4), N(c, 5, 2), N(c, 7, 2), N(c, 9, 2), N(c, 11, 2), N(c, 13, 2));
    case tcDatVcto: return DataHora(N(c, 7, 4), N(c, 4, 2), N(c, 1, 2));
    case tcDatBol: return DataHora(N(c, 5, 4), N(c, 3, 2), N(c, 1, 2));
    case tcHor: return EncodeTime(N(c, 1, 2), N(c, 4, 2), N(c, 7, 2));
    case tcHorCFe: return EncodeTime(N(c, 1, 2), N(c, 3, 2), N(c, 5, 2));
    default: return TFiscValor();
    }
}

std::string TLeitor::rCampoCNPJCPF(const std::string& TAGparada) {
    std::string r = rCampo(tcStr, "CNPJ", TAGparada).AsString();
    // CPF is read only when the CNPJ is blank.
    return fiscstr::Trim(r).empty() ? rCampo(tcStr, "CPF", TAGparada).AsString() : r;
}

TFiscValor TLeitor::rAtributo(const std::string& Atributo, const std::string& Tag) {
    std::string nome = fiscstr::Trim(Atributo);
    if (nome.empty()) return std::string();
    auto achar = [&](size_t de) -> std::pair<size_t, size_t> {
        // A name already ending in "=" is searched as given; otherwise "name=" first, then "name "
        // for a spaced "name = value".
        std::vector<std::string> formas = nome.ends_with('=') ? std::vector<std::string>{nome}
                                                              : std::vector<std::string>{nome + "=", nome + " "};
        for (const auto& f : formas) {
            size_t p = Grupo.find(f, de);
            if (p != std::string::npos) return {p, f.size()};
        }
        return {std::string::npos, 0};
    };
    auto [p, len] = achar(0);
    std::string tag = fiscstr::Trim(Tag);
    size_t pt = tag.empty() ? std::string::npos : Grupo.find(tag);
    // When Tag is found, only an occurrence from that tag on counts; one found only before it
    // gives "".
    if (pt != std::string::npos && (p == std::string::npos || p < pt)) std::tie(p, len) = achar(pt);
    if (p == std::string::npos) return std::string();
    size_t depois = p + len;
    size_t aspa = Grupo.find('"', depois), apostrofo = Grupo.find('\'', depois);
    // The value is enclosed by whichever quote, double or single, comes first after the name, up
    // to the next quote of the same kind.
    size_t q = aspa == std::string::npos || (apostrofo != std::string::npos && apostrofo < aspa) ? apostrofo : aspa;
    if (q == std::string::npos) return std::string();
    size_t q2 = Grupo.find(Grupo[q], q + 1);
    if (q2 == std::string::npos) return std::string();
    std::string valor = Grupo.substr(q + 1, q2 - q - 1);
    return valor.empty() ? valor : LimparConteudoTag(valor);
}

size_t TLeitor::PosLast(const std::string& SubStr, const std::string& S) {
    size_t p = S.rfind(SubStr);
    // rfind of an empty SubStr would succeed, so it is treated as not found.
    return p == std::string::npos || SubStr.empty() ? 0 : p + 1;
}

void TLeitor::GroupStore() { FGroup.push_back(Grupo); }

void TLeitor::GroupRestore(bool ARemoveLast) {
    if (FGroup.empty()) {
        // With nothing stored, Grupo goes back to the whole file.
        Grupo = Arquivo;
        return;
    }
    Grupo = FGroup.back();
    // ARemoveLast false only peeks, leaving the entry for a later restore.
    if (ARemoveLast) FGroup.pop_back();
}
