/*
 * Provides the base NF-e report: helpers that build the printed text of a note's fields and
 * compute item discounts and net values from the report's display options. The report reads notes
 * and configuration through FFiscNFe and detaches itself from that component when destroyed. Each
 * printing entry point defined here raises an EFiscNFeException naming the operation and
 * NomeClasse(). ImprimirDANFECancelado sets Cancelada around a call to ImprimirDANFE.
 */
#include "printing/receipt/FiscDFeDANFeReport.h"

#include <algorithm>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/services/FiscNFe.NotaFiscal.h"
#include "fiscal/services/FiscNFe.NotasFiscais.h"
#include "platform/FormatBR.h"

namespace {

// The digits laid into a mask whose "9" each take the next digit.
std::string Mascarar(const std::string& digitos, std::string_view mascara) {
    std::string r;
    size_t i = 0;
    // Missing digits print as '0' and extra digits are ignored. For example, "123" with "99.99"
    // gives "12.30".
    for (char c : mascara) r += c == '9' ? (i < digitos.size() ? digitos[i++] : '0') : c;
    return r;
}

// Every occurrence of `de` (any letter case) replaced by `para`.
std::string TrocarSemCaixa(const std::string& texto, const std::string& de, const std::string& para) {
    // An empty search text would never advance the search, so the text is returned unchanged.
    if (de.empty()) return texto;
    const std::string alto = fiscstr::Upper(texto), deAlto = fiscstr::Upper(de);
    std::string r;
    size_t pos = 0;
    // Positions found in the upper-cased copies are used to cut the original, so unmatched text
    // keeps its own letter case.
    for (size_t achado; (achado = alto.find(deAlto, pos)) != std::string::npos; pos = achado + de.size())
        r += texto.substr(pos, achado - pos) + para;
    return r + texto.substr(pos);
}

// Guards every per-item helper against an index outside Det.
bool ItemExiste(const TNFe& nfe, int i) { return i >= 0 && i < nfe.Det.Count(); }

}  // namespace

std::string FormatarCNPJ(const std::string& cnpj) {
    // Digits are padded to 14 before masking, giving "99.999.999/9999-99".
    return Mascarar(fiscstr::PoeZeros(fiscstr::ApenasNumeros(cnpj), 14), "99.999.999/9999-99");
}

std::string FormatarCPF(const std::string& cpf) {
    return Mascarar(fiscstr::PoeZeros(fiscstr::ApenasNumeros(cpf), 11), "999.999.999-99");
}

TFiscDFeDANFeReport::~TFiscDFeDANFeReport() {
    // Clears the component's link only while it still points to this report.
    if (FFiscNFe && FFiscNFe->DANFE() == this) FFiscNFe->SetDANFE(nullptr);
}

const TNFe& TFiscDFeDANFeReport::NotaAImprimir(const TNFe* ANFe) const {
    // Uses the note given, otherwise the component's first note, and throws when there is neither.
    if (ANFe) return *ANFe;
    if (!FFiscNFe) throw EFiscNFeException("Componente FiscNFe não atribuído");
    return FFiscNFe->NotasFiscais().Items(0).NFe;
}

std::string TFiscDFeDANFeReport::SubpastaPDF(const std::string& pasta) const {
    if (!FFiscNFe || FFiscNFe->NotasFiscais().Count() == 0) return pasta;
    // The index is clamped into the list. With 3 notes, 5 becomes 2 and -1 becomes 0.
    const int indice = std::clamp(IndexImpressaoIndividual, 0, FFiscNFe->NotasFiscais().Count() - 1);
    const TNFe& nfe = FFiscNFe->NotasFiscais().Items(indice).NFe;
    auto& arquivos = FFiscNFe->Configuracoes().Arquivos();
    // The folder date is the note's emission date when EmissaoPathNFe is set, otherwise the
    // current time.
    const TDateTime data = arquivos.EmissaoPathNFe ? nfe.Ide.dEmi : Now();
    // Model 55 names the folder "NFe", model 65 names it "NFCe", and any other model takes the
    // component's own model name.
    const std::string modelo = nfe.Ide.modelo == 55 ? "NFe" : nfe.Ide.modelo == 65 ? "NFCe" : FFiscNFe->GetNomeModeloDFe();
    return arquivos.GetPath(pasta, arquivos.AdicionarLiteral ? modelo : "", nfe.Emit.CNPJCPF, nfe.Emit.IE, data, modelo);
}

void TFiscDFeDANFeReport::NaoImplementado(const std::string& operacao) const {
    throw EFiscNFeException(operacao + " não implementado em: " + NomeClasse());
}

void TFiscDFeDANFeReport::ImprimirDANFE(const TNFe*) { NaoImplementado("ImprimirDANFE"); }

void TFiscDFeDANFeReport::ImprimirDANFECancelado(const TNFe* ANFe) {
    // Cancelada is true only for the duration of the call and is reset on both a normal return and
    // an exception, which is rethrown.
    Cancelada = true;
    try {
        ImprimirDANFE(ANFe);
    } catch (...) {
        Cancelada = false;
        throw;
    }
    Cancelada = false;
}

void TFiscDFeDANFeReport::ImprimirDANFEResumido(const TNFe*) { NaoImplementado("ImprimirDANFEResumido"); }
void TFiscDFeDANFeReport::ImprimirDANFEPDF(const TNFe*) { NaoImplementado("ImprimirDANFEPDF"); }
void TFiscDFeDANFeReport::ImprimirDANFEPDF(std::ostream&, const TNFe*) { NaoImplementado("ImprimirDANFEPDF"); }
void TFiscDFeDANFeReport::ImprimirDANFEResumidoPDF(const TNFe*) { NaoImplementado("ImprimirDANFEResumidoPDF"); }
void TFiscDFeDANFeReport::ImprimirDANFEResumidoPDF(std::ostream&, const TNFe*) {
    NaoImplementado("ImprimirDANFEResumidoPDF");
}
void TFiscDFeDANFeReport::ImprimirEVENTO(const TNFe*) { NaoImplementado("ImprimirEVENTO"); }
void TFiscDFeDANFeReport::ImprimirEVENTOPDF(const TNFe*) { NaoImplementado("ImprimirEVENTOPDF"); }
void TFiscDFeDANFeReport::ImprimirEVENTOPDF(std::ostream&, const TNFe*) { NaoImplementado("ImprimirEVENTOPDF"); }
void TFiscDFeDANFeReport::ImprimirINUTILIZACAO(const TNFe*) { NaoImplementado("ImprimirINUTILIZACAO"); }
void TFiscDFeDANFeReport::ImprimirINUTILIZACAOPDF(const TNFe*) { NaoImplementado("ImprimirINUTILIZACAOPDF"); }
void TFiscDFeDANFeReport::ImprimirINUTILIZACAOPDF(std::ostream&, const TNFe*) {
    NaoImplementado("ImprimirINUTILIZACAOPDF");
}
void TFiscDFeDANFeReport::ImprimirCupomVerde(const std::string&, const std::string&, const TNFe*) {
    NaoImplementado("ImprimirCupomVerde");
}

std::string TFiscDFeDANFeReport::SeparadorDetalhamentos() const {
    return QuebraLinhaEmDetalhamentos ? "\r\n" : " - ";
}

std::string TFiscDFeDANFeReport::CaractereQuebraDeLinha() const {
    // Without a component, "|" marks a line break inside note texts.
    return FFiscNFe ? FFiscNFe->Configuracoes().WebServices().QuebradeLinha : std::string("|");
}

std::string TFiscDFeDANFeReport::ManterCodigo(const std::string& scEAN, const std::string& scProd) const {
    const std::string ean = fiscstr::Trim(scEAN);
    // The EAN is shown only when the option is on, it is non-empty after trimming, and it is not
    // "SEM GTIN"; otherwise the trimmed product code is shown.
    if (ImprimeCodigoEan && !ean.empty() && ean != "SEM GTIN") return ean;
    return fiscstr::Trim(scProd);
}

std::string TFiscDFeDANFeReport::ManterNomeImpresso(const std::string& sXNome, const std::string& sXFant) const {
    return ImprimeNomeFantasia && !sXFant.empty() ? sXFant : sXNome;
}

std::string TFiscDFeDANFeReport::ManterUnidades(const std::string& sUCom, const std::string& sUTrib) const {
    const std::string trib = fiscstr::Trim(sUTrib);
    // "UN" and "KG" give "UN\r\nKG". The second line appears only when the tributary unit is
    // non-empty.
    return fiscstr::Trim(sUCom) + (trib.empty() ? "" : "\r\n" + trib);
}

std::string TFiscDFeDANFeReport::ManterQuantidades(double dQCom, double dQTrib) const {
    // The tributary quantity is added on a second line only when it is above zero.
    return FormatarQuantidade(dQCom, true) + (dQTrib > 0 ? "\r\n" + FormatarQuantidade(dQTrib, true) : "");
}

std::string TFiscDFeDANFeReport::ManterValoresUnitarios(double dVCom, double dVTrib) const {
    return FormatarValorUnitario(dVCom) + (dVTrib > 0 ? "\r\n" + FormatarValorUnitario(dVTrib) : "");
}

std::string TFiscDFeDANFeReport::ManterInfAdFisco(const TNFe& ANFe) const {
    std::string r = ANFe.InfAdic.infAdFisco;
    while (r.ends_with("\r\n") || r.ends_with("\n")) r.erase(r.find_last_not_of("\r\n") + 1);
    const TInfAdic& a = ANFe.InfAdic;
    const bool segue = !a.infCpl.empty() || a.obsFisco.Count() > 0 || a.procRef.Count() > 0 || a.obsCont.Count() > 0;
    const std::string q = CaractereQuebraDeLinha();
    // Adds the line-break marker only when more additional information follows.
    if (segue && !r.ends_with(q)) r += q;
    return r;
}

std::string TFiscDFeDANFeReport::TrataDocumento(const std::string& sCNPJCPF) const {
    if (sCNPJCPF.empty()) return {};
    const std::string digitos = fiscstr::ApenasNumeros(sCNPJCPF);
    // Fourteen digits are labelled as a CNPJ and eleven as a CPF. Any other length keeps the text
    // as given under the CPF label.
    if (digitos.size() == 14) return " CNPJ: " + FormatarCNPJ(digitos);
    if (digitos.size() == 11) return " CPF: " + FormatarCPF(digitos);
    return " CPF: " + sCNPJCPF;
}

std::string TFiscDFeDANFeReport::ManterinfAdProd(const TNFe& aNFE, int inItem) const {
    // Shown only when ExibeInforAdicProduto is infDescricao and the item exists.
    if (ExibeInforAdicProduto != infDescricao || !ItemExiste(aNFE, inItem)) return {};
    // Line-break markers inside the product's info become the detail separator, and non-empty
    // results are prefixed by it.
    const std::string texto = TrocarSemCaixa(fiscstr::Trim(aNFE.Det[inItem].infAdProd), CaractereQuebraDeLinha(),
                                             SeparadorDetalhamentos());
    return texto.empty() ? texto : SeparadorDetalhamentos() + texto;
}

std::string TFiscDFeDANFeReport::ManterXPedNItemPed(const TNFe& aNFE, int inItem) const {
    if (!ImprimeXPedNItemPed || !ItemExiste(aNFE, inItem)) return {};
    const TProd& p = aNFE.Det[inItem].Prod;
    if (p.xPed.empty() && p.nItemPed.empty()) return {};
    // Xped "123" and item "1" give " - N.Pedido = 123  N.Item = 1" with the default separator.
    // Every ';' is replaced, including any inside xPed.
    return fiscstr::ReplaceAll(";N.Pedido = " + p.xPed + "  N.Item = " + p.nItemPed, ";", SeparadorDetalhamentos());
}

std::string TFiscDFeDANFeReport::ManterXProd(const TNFe& aNFE, int inItem) const {
    if (!ItemExiste(aNFE, inItem)) return {};
    return aNFE.Det[inItem].Prod.xProd + ManterinfAdProd(aNFE, inItem) + ManterXPedNItemPed(aNFE, inItem);
}

std::string TFiscDFeDANFeReport::ManterInfCompl(const TNFe& ANFe) const { return ANFe.InfAdic.infCpl; }

namespace {

template <class Lista>
std::string Observacoes(const Lista& lista, const std::string& quebra) {
    std::string r;
    for (int i = 0; i < lista.Count(); ++i) {
        if (i > 0) r += quebra;
        r += lista[i].xCampo + ": " + lista[i].xTexto;
    }
    // Entries are joined as "A: x|B: y", and a non-empty list adds a trailing break and a space.
    // An empty list gives an empty string.
    return lista.Count() > 0 ? r + quebra + " " : r;
}

}  // namespace

std::string TFiscDFeDANFeReport::ManterInfContr(const TNFe& ANFe) const {
    return ImprimeInfContr ? Observacoes(ANFe.InfAdic.obsCont, CaractereQuebraDeLinha()) : std::string();
}

std::string TFiscDFeDANFeReport::ManterObsFisco(const TNFe& ANFe) const {
    return Observacoes(ANFe.InfAdic.obsFisco, CaractereQuebraDeLinha());
}

std::string TFiscDFeDANFeReport::ManterProcreferenciado(const TNFe& ANFe) const {
    const auto& lista = ANFe.InfAdic.procRef;
    if (lista.Count() == 0) return {};
    // Only the last referenced process is printed.
    const auto& ultimo = lista[lista.Count() - 1];
    return "PROCESSO OU ATO CONCESSÓRIO Nº: " + ultimo.nProc + " - ORIGEM: " +
           IndicadorProcessoToDescricao(ultimo.indProc) + CaractereQuebraDeLinha() + " ";
}

std::string TFiscDFeDANFeReport::ManterVprod(Currency dVProd, Currency dvDesc) const {
    return FormatBR::Numero(ImprimeTotalLiquido ? dVProd - dvDesc : dVProd, 2);
}

std::string TFiscDFeDANFeReport::ManterCst(TCRT dCRT, TCSOSNIcms dCSOSN, TCSTIcms dCST) const {
    const bool simples = dCRT == crtSimplesNacional || dCRT == crtMEI;
    // Regimes other than the simplified ones always print the CST. Simplified regimes print the
    // CSOSN except for CSTs 02, 15, 53 and 61.
    if (!simples || dCST == cst02 || dCST == cst15 || dCST == cst53 || dCST == cst61) return ICMSCSTToStr(dCST);
    return CSOSNToStr(dCSOSN);
}

std::string TFiscDFeDANFeReport::ManterdvTotTrib(Currency dvTotTrib) const {
    // When the option is off, zero is formatted in place of the item's tax total.
    return FormatBR::Numero(ExibeTotalTributosItem ? dvTotTrib : Currency(), 2);
}

Currency TFiscDFeDANFeReport::CalcularValorDescontoItem(const TNFe& ANFE, int ANItem) const {
    if (!ItemExiste(ANFE, ANItem)) return {};
    const TDetCollectionItem& d = ANFE.Det[ANItem];
    // The item's discount includes the exempted ICMS only when that option is on; the total below
    // follows the same rule.
    return d.Prod.vDesc + (ExibeICMSDesoneradoComoDesconto ? d.Imposto.ICMS.vICMSDeson : Currency());
}

Currency TFiscDFeDANFeReport::CalcularValorDescontoTotal(const TNFe& ANFE) const {
    const TICMSTot& t = ANFE.Total.ICMSTot;
    return t.vDesc + (ExibeICMSDesoneradoComoDesconto ? t.vICMSDeson : Currency());
}

Currency TFiscDFeDANFeReport::CalcularValorLiquidoItem(const TNFe& ANFE, int ANItem,
                                                       std::initializer_list<TValorLiquido> ATipoCalculo) const {
    if (!ItemExiste(ANFE, ANItem)) return {};
    auto tem = [&](TValorLiquido t) { return std::find(ATipoCalculo.begin(), ATipoCalculo.end(), t) != ATipoCalculo.end(); };
    const TProd& p = ANFE.Det[ANItem].Prod;
    Currency r = p.vProd;
    if (tem(TVLDesconto)) r -= CalcularValorDescontoItem(ANFE, ANItem);
    if (tem(TVLOutros)) r += p.vOutro;
    if (tem(TVLFrete) || tem(TVLSeguros)) r += p.vFrete + p.vSeg;
    return r;
}

Currency TFiscDFeDANFeReport::CalcularValorLiquidoItem(const TNFe& ANFE, int ANItem) const {
    // With no list given, all four adjustments apply: minus the discount, plus other costs,
    // freight and insurance.
    return CalcularValorLiquidoItem(ANFE, ANItem, {TVLFrete, TVLDesconto, TVLOutros, TVLSeguros});
}
