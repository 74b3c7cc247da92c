/*
 * Checks an NF-e against rejection rules of the tax authority. DoModelo copies what the rules need
 * out of a TNFe, rounding every amount to cents. Validar then runs each rule of kRegras in turn
 * and gathers every violation, so one call can report several. Each rule gives nothing or a single
 * TRegraViolada with a status code and text, stopping at its own first failure. The context brings
 * the expected environment, the current time with its tolerance, and the registered CSCs keyed by
 * identifier. The card, payment and QR-code rules apply only to model 65.
 */
#include "fiscal/nfe/FiscNFe.ValidarRegras.h"

#include <cmath>
#include <cstdlib>
#include <functional>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "fiscal/model/FiscNFe.Classes.h"
#include "fiscal/xml/FiscCampoDocumento.h"

namespace {

using TRegra = std::optional<TRegraViolada>;

TRegra Rejeicao(int cStat, std::string xMotivo) { return TRegraViolada{cStat, std::move(xMotivo)}; }

// DoModelo rounds every amount here to two decimals, so the totals rules compare with != and allow
// no tolerance.
Currency Centavos(Currency valor) { return valor.Round(2); }

bool NFCe(const TDadosRegrasNFe& d) { return d.modelo == "65"; }

TRegra Ambiente(const TDadosRegrasNFe& d, const TContextoRegrasNFe& c) {
    // An empty expected environment in the context skips this check.
    if (!c.tpAmb.empty() && d.tpAmb != c.tpAmb)
        return Rejeicao(252, "Rejeição: Ambiente informado diverge do Ambiente de recebimento");
    return {};
}

// Only the normal emission of an NFC-e must reach the authority on time; a
// contingency one is sent later by nature.
TRegra HoraEmissao(const TDadosRegrasNFe& d, const TContextoRegrasNFe& c) {
    if (!d.dhEmi) return {};
    // The tolerance turns minutes into days to compare with TDateTime values; for example, 5
    // minutes is 5/1440, about 0.0035.
    const double tolerancia = c.ToleranciaMinutos / (24.0 * 60.0);
    if (*d.dhEmi > c.Agora + tolerancia)
        return Rejeicao(703, "Rejeição: Data-Hora de Emissão posterior ao horário de recebimento");
    // tpEmis "1" is the normal emission. An NFC-e dated earlier than Agora minus the tolerance is
    // rejected as late.
    if (NFCe(d) && d.tpEmis == "1" && *d.dhEmi < c.Agora - tolerancia)
        return Rejeicao(704, "Rejeição: NFC-e com Data-Hora de emissão atrasada");
    return {};
}

TRegra Emitente(const TDadosRegrasNFe& d, const TContextoRegrasNFe&) {
    // An emitter with a CPF passes without any CPF check. DoModelo puts an empty emitter document
    // in EmitCNPJ.
    if (!ValidarCNPJ(d.EmitCNPJ) && d.EmitCPF.empty()) return Rejeicao(207, "Rejeição: CNPJ do emitente inválido");
    return {};
}

TRegra Destinatario(const TDadosRegrasNFe& d, const TContextoRegrasNFe&) {
    // Each document is checked only when DoModelo set it, and a foreign recipient has neither set.
    if (d.DestCNPJ && !ValidarCNPJ(*d.DestCNPJ)) return Rejeicao(208, "Rejeição: CNPJ do destinatário inválido");
    if (d.DestCPF && !ValidarCPF(*d.DestCPF)) return Rejeicao(237, "Rejeição: CPF do destinatário inválido");
    return {};
}

// A cent of tolerance, as the authority allows for the rounding of the product.
TRegra ValorDosItens(const TDadosRegrasNFe& d, const TContextoRegrasNFe&) {
    for (const auto& item : d.Itens) {
        // Both sides are in cents. For example, vUnCom 3.333 with qCom 3 gives 999.9, and a vProd
        // of 10.00 gives 1000; the gap of 0.1 passes.
        const double calculado = item.vUnCom * item.qCom * 100.0;
        const double informado = static_cast<double>(item.vProd.Raw()) / (Currency::Scale / 100);
        // The 1e-6 keeps a gap of exactly one cent, computed in doubles, from failing.
        if (std::fabs(calculado - informado) > 1.0 + 1e-6)
            return Rejeicao(629, "Rejeição: Valor do Produto difere do produto Valor Unitário de Comercialização e "
                                 "Quantidade Comercial");
    }
    return {};
}

// No catalogued code: the item would carry a negative value.
TRegra DescontoDosItens(const TDadosRegrasNFe& d, const TContextoRegrasNFe&) {
    for (const auto& item : d.Itens)
        if (item.vDesc > item.vProd)
            return Rejeicao(999, "Rejeição: Erro não catalogado (desconto maior que o valor do item [nItem:" +
                                     std::to_string(item.nItem) + "])");
    return {};
}

Currency SomaItens(const TDadosRegrasNFe& d, Currency TDadosRegrasNFe::TItem::*campo) {
    // Each call walks every item for one field, chosen by pointer to member.
    Currency soma;
    for (const auto& item : d.Itens) soma += item.*campo;
    return soma;
}

TRegra TotaisDosItens(const TDadosRegrasNFe& d, const TContextoRegrasNFe&) {
    using I = TDadosRegrasNFe::TItem;
    // Only the first total that differs is reported.
    if (d.vProd != SomaItens(d, &I::vProd))
        return Rejeicao(564, "Rejeição: Total do Produto / Serviço difere do somatório dos itens");
    if (d.vDesc != SomaItens(d, &I::vDesc))
        return Rejeicao(537, "Rejeição: Total do Desconto difere do somatório dos itens");
    if (d.vFrete != SomaItens(d, &I::vFrete))
        return Rejeicao(535, "Rejeição: Total do Frete difere do somatório dos itens");
    if (d.vSeg != SomaItens(d, &I::vSeg))
        return Rejeicao(536, "Rejeição: Total do Seguro difere do somatório dos itens");
    if (d.vOutro != SomaItens(d, &I::vOutro))
        return Rejeicao(604, "Rejeição: Total do vOutro difere do somatório dos itens");
    // vTotTrib is set only when the note's total is non-zero, so a zero total skips rule 685.
    if (d.vTotTrib && *d.vTotTrib != SomaItens(d, &I::vTotTrib))
        return Rejeicao(685, "Rejeição: Total do Valor Aproximado dos Tributos difere do somatório dos itens");
    return {};
}

TRegra TotalDaNota(const TDadosRegrasNFe& d, const TContextoRegrasNFe&) {
    // For example, vProd 100.00, vDesc 10.00 and vFrete 5.00, with the rest zero, give 95.00,
    // which vNF must equal to the cent.
    const Currency vNF = d.vProd - d.vDesc - d.vICMSDeson + d.vST + d.vFCPST + d.vFrete + d.vSeg + d.vOutro + d.vII +
                         d.vIPI + d.vIPIDevol;
    if (d.vNF != vNF)
        return Rejeicao(610, "Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF.");
    return {};
}

bool Cartao(const std::string& tPag) { return tPag == "03" || tPag == "04"; }

TRegra DadosDoCartao(const TDadosRegrasNFe& d, const TContextoRegrasNFe&) {
    if (!NFCe(d)) return {};
    for (const auto& p : d.Pagamentos) {
        if (!Cartao(p.tPag)) continue;
        // Cartao is true when tpIntegra was informed in the note, and DoModelo fills tpIntegra
        // only then. So 496 is reached only when that conversion gives empty text.
        if (!p.Cartao)
            return Rejeicao(391, "Não informados os dados do cartão de crédito / débito nas Formas de Pagamento da "
                                 "Nota Fiscal");
        if (p.tpIntegra.empty())
            return Rejeicao(496, "Não informado o tipo de integração no pagamento com cartão de crédito / débito");
    }
    return {};
}

TRegra Pagamentos(const TDadosRegrasNFe& d, const TContextoRegrasNFe&) {
    if (!NFCe(d)) return {};
    Currency pago;
    for (const auto& p : d.Pagamentos) pago += p.vPag;
    // Change is subtracted: payments of 50.00 with vTroco 5.00 match a vNF of 45.00.
    if (pago - d.vTroco != d.vNF)
        return Rejeicao(767, "Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal");
    return {};
}

// The on-line QR code of layout 2 ("...?p=key|2|tpAmb|idCSC|hash") or the
// off-line one with date, total and digest before the identifier; other
// layouts are not read here.
TRegra QRCode(const TDadosRegrasNFe& d, const TContextoRegrasNFe& c) {
    if (!NFCe(d)) return {};
    if (d.qrCode.empty()) return Rejeicao(394, "Nota Fiscal sem a informação do QR-Code");
    const size_t p = d.qrCode.find("?p=");
    // A QR code without "?p=" passes once it is present, and none of its parameters is checked.
    if (p == std::string::npos) return {};
    const std::string parametros = d.qrCode.substr(p + 3);
    // For parameters "K|2|1|3|H", chave is K, semHash is "K|2|1|3" and idCSC is 3. H is then
    // compared with the SHA-1 of semHash followed by the CSC registered under 3.
    const std::string chave = parametros.substr(0, parametros.find('|'));
    if (chave.empty()) return Rejeicao(396, "Parâmetro do QR-Code inexistente (chAcesso)");
    if ("NFe" + chave != d.Id) return Rejeicao(397, "Parâmetro do QR-Code divergente da Nota Fiscal (chAcesso)");
    const size_t ultimo = parametros.rfind('|');
    const std::string semHash = parametros.substr(0, ultimo);
    // atoi gives 0 for a non-numeric identifier, which then has to be registered under 0.
    const int idCSC = std::atoi(semHash.substr(semHash.rfind('|') + 1).c_str());
    const auto csc = c.CSCs.find(idCSC);
    if (csc == c.CSCs.end()) return Rejeicao(462, "Código Identificador do CSC no QR-Code não cadastrado na SEFAZ");
    if (Sha1Hexa(semHash + csc->second) != parametros.substr(ultimo + 1))
        return Rejeicao(464, "Código de Hash no QR-Code difere do calculado");
    return {};
}

using TFuncaoRegra = TRegra (*)(const TDadosRegrasNFe&, const TContextoRegrasNFe&);

// In the authority's order of checking.
const TFuncaoRegra kRegras[] = {
    Ambiente,       HoraEmissao, Emitente,      Destinatario, ValorDosItens, DescontoDosItens,
    TotaisDosItens, TotalDaNota, DadosDoCartao, Pagamentos,   QRCode,
};

// As the writer chooses the tag: up to 11 digits a CPF, more a CNPJ.
void DocumentoDestinatario(const TNFe& nfe, TDadosRegrasNFe& d) {
    const TDest& dest = nfe.Dest;
    const int cPais = dest.EnderDest.cPais;
    // A recipient with idEstrangeiro, or with a country that is neither 0 nor CODIGO_BRASIL, gets
    // no document, so Destinatario checks none.
    if (!dest.idEstrangeiro.empty() || (cPais != 0 && cPais != CODIGO_BRASIL)) return;
    const std::string v = fiscstr::ApenasNumeros(fiscstr::Trim(dest.CNPJCPF));
    if (v.empty()) return;
    // "123.456.789-01" leaves 11 digits and becomes a CPF, and 10 digits are padded by PoeZeros to
    // 11. Twelve or more digits are padded to 14 as a CNPJ.
    if (v.size() <= 11)
        d.DestCPF = fiscstr::PoeZeros(v, 11);
    else
        d.DestCNPJ = fiscstr::PoeZeros(v, 14);
}

}  // namespace

TDadosRegrasNFe TDadosRegrasNFe::DoModelo(const TNFe& nfe) {
    TDadosRegrasNFe d;
    d.Id = nfe.infNFe.ID;
    d.modelo = std::to_string(nfe.Ide.modelo);
    d.tpAmb = TpAmbToStr(nfe.Ide.tpAmb);
    d.tpEmis = TipoEmissaoToStr(nfe.Ide.tpEmis);
    d.cUF = nfe.Ide.cUF;
    // A zero dEmi leaves dhEmi unset, and HoraEmissao then checks nothing.
    if (nfe.Ide.dEmi.Value() != 0) d.dhEmi = nfe.Ide.dEmi;
    const std::string emitente = fiscstr::ApenasNumeros(nfe.Emit.CNPJCPF);
    (emitente.size() <= 11 && !emitente.empty() ? d.EmitCPF : d.EmitCNPJ) = emitente;
    DocumentoDestinatario(nfe, d);
    for (const TDetCollectionItem& det : nfe.Det) {
        const TProd& p = det.Prod;
        d.Itens.push_back({p.nItem, p.vUnCom, p.qCom.ToDouble(), Centavos(p.vProd), Centavos(p.vDesc),
                           Centavos(p.vFrete), Centavos(p.vSeg), Centavos(p.vOutro),
                           Centavos(det.Imposto.vTotTrib)});
    }
    const TICMSTot& t = nfe.Total.ICMSTot;
    d.vProd = Centavos(t.vProd);
    d.vDesc = Centavos(t.vDesc);
    d.vFrete = Centavos(t.vFrete);
    d.vSeg = Centavos(t.vSeg);
    d.vOutro = Centavos(t.vOutro);
    d.vNF = Centavos(t.vNF);
    d.vICMSDeson = Centavos(t.vICMSDeson);
    d.vST = Centavos(t.vST);
    d.vFCPST = Centavos(t.vFCPST);
    d.vII = Centavos(t.vII);
    d.vIPI = Centavos(t.vIPI);
    // vIPIDevol counts only from layout version 4 on; below that it is zero in the total formula.
    d.vIPIDevol = nfe.infNFe.Versao >= 4 ? Centavos(t.vIPIDevol) : Currency();
    if (Centavos(t.vTotTrib) != Currency()) d.vTotTrib = Centavos(t.vTotTrib);
    for (const TpagCollectionItem& p : nfe.pag) {
        // The card flag comes from tpIntegra being informed, not from tPag.
        const bool cartao = p.tpIntegra != tiNaoInformado;
        d.Pagamentos.push_back(
            {FormaPagamentoToStr(p.tPag), Centavos(p.vPag), cartao, cartao ? TpIntegraToStr(p.tpIntegra) : ""});
    }
    d.vTroco = Centavos(nfe.pag.vTroco);
    d.qrCode = nfe.infNFeSupl.qrCode;
    return d;
}

std::vector<TRegraViolada> TNFeValidarRegras::Validar(const TDadosRegrasNFe& dados,
                                                      const TContextoRegrasNFe& contexto) {
    // Every rule runs even after one fails, and the result keeps the order of kRegras.
    std::vector<TRegraViolada> violadas;
    for (TFuncaoRegra regra : kRegras)
        if (TRegra r = regra(dados, contexto)) violadas.push_back(std::move(*r));
    return violadas;
}
