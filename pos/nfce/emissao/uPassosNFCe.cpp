#include "pos/nfce/emissao/uPassosNFCe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "platform/ArquivoPrivado.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/services/FiscNFeWebServices.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "fiscal/ssl/FiscErroHttp.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/db/EDatabaseError.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/core/uGravacaoUnica.h"
#include "pos/core/udm.h"
#include "pos/nfce/uHoraNFCe.h"
#include "pos/nfce/uModeloNFCe.h"
#include "pos/nfce/uRotinasNFCe.h"

namespace emissaonfce {

namespace {

// The key is written as the document is about to go: the server's time of
// writing (CRIADO) is then the row's send, from which the minutes the
// authority may still register it are counted.
constexpr const char* SqlEnvio =
    "update NFCE set chave = :chave, xml = :xml, criado = current_timestamp where codigo = :codigo";
// The row dated as its document: the list's period and the accountant's
// files go by the row, the key and the authority by the document, and every
// judgement of time by its emission instant.
constexpr const char* SqlData =
    "update NFCE set data = :data, hora = :hora, dtsaientra = :dtsaientra, hsaientra = :hsaientra, "
    "emitida_utc = :emitida where codigo = :codigo";
// The documents a row sent under keys it holds no more.
constexpr const char* SqlAnteriores = "select chave, xml from NFCE_ANTERIORES where nfce = :codigo";
// Only the row still waiting for this answer takes it.
constexpr const char* SqlResposta =
    "update NFCE set chave = :chave, protocolo = :protocolo, recibo = :recibo, status = :status, pdf = :pdf, "
    "xml = :xml, mensagem = :mensagem, nao_registrada = 'N' where codigo = :codigo and status = 'R'";
constexpr const char* SqlImpressao = "insert into nfce_impressao values(null, :xml)";
// What the issue finds of its row before sending, the row locked.
constexpr const char* SqlTrava = "select status, chave from nfce where codigo = :codigo with lock";
// The authority does not know the key: not authorised, so far.
constexpr int NFCeInexistente = 217;
// The settings page where the cashier's manager fixes what the checks find.
// The layout of the documents the counter issues.
constexpr double VersaoNFCe = 4.00;
constexpr const char* OndeConfigurar = " em Configurações, página \"NFCe\".";

// The row `codigo` as the cashier knows it (NomeDaNFCe), as `t` sees it.
std::string NFCeNomeada(TDbTransaction& t, int codigo) {
    TDbQuery q(t.Connection(), &t);
    q.SetSQL("select numero, serie, pedido from nfce where codigo = :codigo");
    q.ParamByName("codigo").SetInteger(codigo);
    q.Open();
    if (q.IsEmpty()) return "NFC-e " + std::to_string(codigo);
    return NomeDaNFCe(q.FieldByName("NUMERO").AsInteger(), q.FieldByName("SERIE").AsInteger(),
                      q.FieldByName("PEDIDO").AsInteger());
}

// The row dated as the document `nota`, not committed: the instant of its
// emission (written in the issuer's state time, with that state's offset),
// and that moment on this machine's clock for the list's period.
void DataDoDocumento(TDbTransaction& t, int codigo, NotaFiscal& nota) {
    const TDateTime utc = EmissaoUTC(nota.NFe.Emit.EnderEmit.UF, nota.NFe.Ide.dEmi);
    const TDateTime emissao = ConverterFusoHorario("", true, utc);
    const TDbValue data = TDbValue::DateValue(emissao), hora = TDbValue::TimeValue(emissao);
    Executa(t, SqlData,
            {{"data", data}, {"hora", hora}, {"dtsaientra", data}, {"hsaientra", hora},
             {"emitida", TDbValue(utc)}, {"codigo", codigo}});
}

// What the cashier must know of this terminal's clock by an answer of the
// authority, as the fiscal component judged it when it was read
// (TRelogioAutoridade, with the answers read before it): by how many
// minutes the clock is off, when that is confirmed; that the answer was
// dated oddly and the clock is not to be changed by it, when it is off by
// more than the authority admits without being confirmed; else "". Only
// told to the cashier: no answer's moment decides what becomes of a row.
std::string AvisoDoRelogio(const TRelogioAutoridade::TJulgamento& j) {
    using TJulgamento = TRelogioAutoridade::TJulgamento;
    switch (j.tipo) {
    case TJulgamento::Confirmado:
        return "Relógio deste terminal " + std::to_string(std::abs(j.minutos)) + " min " +
               (j.minutos > 0 ? "atrasado" : "adiantado") + " em relação ao da SEFAZ, que conta o prazo: acerte-o.";
    case TJulgamento::Estranho:
        return "Resposta da SEFAZ com data estranha" + (j.momento.empty() ? std::string() : " (" + j.momento + ")") +
               ": não acerte o relógio por ela.";
    case TJulgamento::Nada: break;
    }
    return {};
}

// The schema errors of a document that failed validation, kept for whoever
// corrects the data: appended to "nfce-erros.log" of the program folder.
std::string RegistraErroValidacao(const NotaFiscal& nota) {
    const std::string arquivo = DM->vcam + "nfce-erros.log";
    const int log = AbrirPrivado(arquivo, O_WRONLY | O_APPEND);
    if (log >= 0) {
        const std::string texto = FormatBR::DataHora(Now()) + "\n" + nota.ErroValidacaoCompleto + "\n\n";
        static_cast<void>(::write(log, texto.data(), texto.size()));
        ::close(log);
    }
    return arquivo;
}

// The document kept for a pending row, when its file holds the row's key.
bool CarregaDocumento(TNotasFiscais& lista, const std::string& arquivo, const std::string& chave) {
    try {
        if (!std::filesystem::is_regular_file(arquivo) || !lista.LoadFromFile(arquivo)) return false;
        if (lista.Count() == 1 && lista.Items(0).NumID() == chave) return true;
    } catch (const std::exception&) {
        // A file that cannot be read: the query goes by the key alone.
    }
    lista.Clear();
    return false;
}

} // namespace

long long Executa(TDbTransaction& t, const std::string& sql,
                  const std::vector<std::pair<const char*, TDbValue>>& valores) {
    TDbQuery q(t.Connection(), &t);
    q.SetSQL(sql);
    for (const auto& [nome, valor] : valores) q.ParamByName(nome).SetValue(valor);
    q.ExecSQL();
    return q.RowsAffected();
}

void DescreveNFCe(TDbTransaction& t, int codigo, const std::string& oQue, bool feminino, const std::string& mantido) {
    TGravacaoDe::Registro(oQue + " " + NFCeNomeada(t, codigo), feminino, mantido).Descreve(t);
}

void Confirma(int codigo, const std::string& chave) {
    DM->transacao.CommitRetaining();
    TDbQuery q(DM->Banco, &DM->transacao);
    q.SetSQL(SqlTrava);
    q.ParamByName("codigo").SetInteger(codigo);
    q.Open();
    if (q.IsEmpty() || q.FieldByName("STATUS").AsString() != "R" || q.FieldByName("CHAVE").AsString() != chave)
        throw Exception("A NFC-e " + std::to_string(codigo) +
                        " foi alterada por outro terminal antes do envio; nada foi enviado.");
}

void ApagaNFCe(TDbTransaction& t, int codigo) {
    DescreveNFCe(t, codigo, "O descarte da", false, ConsultadaDeNovo);
    Executa(t, "delete from NFCE_ANTERIORES where nfce = :codigo", {{"codigo", codigo}});
    Executa(t, "delete from nfce_itens where codnfe = :codigo", {{"codigo", codigo}});
    Executa(t, "delete from NFCE_PAGCAIXA where NFCE = :codigo", {{"codigo", codigo}});
    Executa(t, "delete from NFCE where codigo = :codigo", {{"codigo", codigo}});
    t.CommitRetaining();
}

void GravaAutorizacao(TDbTransaction& t, int codigo, NotaFiscal& nota, const std::string& recibo,
                      bool enfileirarCupom) {
    nota.GravarXML();  // the authorised wrapper in place of the signed document
    const TProcNFe& proc = nota.NFe.procNFe;
    DM->vxml = nota.NomeArq;
    const long long gravadas = Executa(t, SqlResposta,
                                       {{"chave", proc.chNFe},
                                        {"protocolo", proc.nProt},
                                        {"recibo", recibo},
                                        {"status", "A"},
                                        {"pdf", DM->DANFCe.PathPDF() + proc.chNFe + "-nfe.pdf"},
                                        {"xml", nota.NomeArq},
                                        {"mensagem", TDbValue()},
                                        {"codigo", codigo}});
    if (gravadas != 1)
        throw Exception("A NFC-e de chave " + proc.chNFe + " foi autorizada (protocolo " + proc.nProt +
                        "), mas sua linha " + std::to_string(codigo) +
                        " não aguarda mais a resposta; a autorização não foi gravada.");
    DataDoDocumento(t, codigo, nota);
    if (enfileirarCupom) Executa(t, SqlImpressao, {{"xml", nota.NomeArq}});
    DescreveNFCe(t, codigo, "A autorização da", true, ConsultadaDeNovo);
    t.CommitRetaining();
}

std::string Motivo(const std::exception& e, int erroInterno) {
    if (erroInterno == 0) return e.what();
    std::string texto = DescreverErroHttp({erroInterno, ""});
    if (texto.starts_with("Erro: ")) texto.erase(0, 6);
    return texto;
}

std::string SemResposta(const std::exception& e, int erroInterno, int http) {
    if (erroInterno == 0 && http >= 400)
        return "o servidor da SEFAZ respondeu com erro (" + StatusHttpEmPalavras(http) + ")";
    return "a SEFAZ não respondeu (" + Motivo(e, erroInterno) + ")";
}

std::string ComAvisoDoRelogio(const std::string& texto, const TRelogioAutoridade::TJulgamento& j) {
    const std::string relogio = AvisoDoRelogio(j);
    if (relogio.empty()) return texto;
    return texto + (texto.ends_with('.') ? " " : ". ") + relogio;
}

std::string ConfereEmissao() {
    TFiscNFe& nfce = DM->NFCe;
    TCertificadosConf& c = nfce.Configuracoes().Certificados();
    if (c.NumeroSerie().empty() && c.ArquivoPFX().empty() && c.DadosPFX().empty())
        return std::string("Certificado digital não configurado: informe o número de série e a senha do "
                           "certificado") + OndeConfigurar;
    try {
        nfce.SSL().CarregarCertificadoSeNecessario();
    } catch (const std::exception& e) {
        return std::string("Certificado digital não pôde ser aberto (") + e.what() +
               "): confira o número de série e a senha" + OndeConfigurar;
    }
    const TDadosCertificado& dados = nfce.SSL().DadosCertificado();
    if (dados.DataVenc < Now())
        return "Certificado digital vencido em " + FormatBR::Data(dados.DataVenc) +
               ": instale um certificado válido e informe-o" + OndeConfigurar;
    if (dados.DataInicioValidade > Now())
        return "Certificado digital válido somente a partir de " + FormatBR::Data(dados.DataInicioValidade) +
               ": confira a data e a hora deste terminal.";
    std::string schema;
    try {
        schema = nfce.GerarNomeArqSchema(LayNfeAutorizacao, VersaoNFCe);
    } catch (const std::exception&) {
        // A folder that cannot be listed holds no schema.
    }
    if (schema.empty() || !std::filesystem::is_regular_file(schema))
        return "A pasta dos schemas da NFC-e (" + nfce.Configuracoes().Arquivos().PathSchemas() +
               ") não tem o schema da NFC-e: confira a pasta dos schemas" + OndeConfigurar;
    TGeralConfNFe& g = nfce.Configuracoes().Geral();
    // The component keeps the identifier as six digits: an empty one reads "000000".
    if (g.IdCSC().find_first_not_of('0') == std::string::npos || g.CSC().empty())
        return std::string("CSC da NFC-e não informado: preencha o ID Token e o Token/CSC") + OndeConfigurar;
    return {};
}

NotaFiscal& Monta(int codigo) {
    TNotasFiscais& lista = DM->NFCe.NotasFiscais();
    lista.Clear();
    NotaFiscal& nota = lista.Add();
    try {
        TModeloNFCe(codigo).Preenche(nota.NFe);
        lista.Assinar();
        lista.Validar();
        nota.GravarXML();  // the row's file, also where the settings save no documents
        Executa(DM->transacao, SqlEnvio, {{"chave", nota.NumID()}, {"xml", nota.NomeArq}, {"codigo", codigo}});
        DataDoDocumento(DM->transacao, codigo, nota);
    } catch (const EDbConnectionLost&) {
        lista.Clear();
        throw;
    } catch (const std::exception& e) {
        const std::string detalhes = nota.ErroValidacaoCompleto.empty()
                                         ? ""
                                         : " (detalhes em " + RegistraErroValidacao(nota) + ")";
        lista.Clear();
        throw Exception(e.what() + detalhes);
    }
    return nota;
}

TConsultaChave ConsultaChave(const std::string& arquivo, const std::string& chave) {
    TFiscNFe& nfce = DM->NFCe;
    TConsultaChave r;
    r.temDocumento = CarregaDocumento(nfce.NotasFiscais(), arquivo, chave);
    TNFeConsulta& consulta = nfce.WebServices().Consulta;
    consulta.Clear();  // no status of an earlier row is read as this one's
    try {
        nfce.Consultar(r.temDocumento ? "" : chave);
        r.motivo = consulta.XMotivo;
    } catch (const std::exception& e) {
        r.motivo = Motivo(e, nfce.SSL().InternalErrorCode());
    }
    r.cStat = consulta.cStat;
    if (r.cStat != 0) r.relogio = AvisoDoRelogio(consulta.Relogio);
    return r;
}

void GravaConsultada(TDbTransaction& t, int codigo, const std::string& chave, const TConsultaChave& consultada) {
    TNotasFiscais& lista = DM->NFCe.NotasFiscais();
    if (consultada.temDocumento && lista.Items(0).Confirmada()) {
        GravaAutorizacao(t, codigo, lista.Items(0), "");
        lista.Clear();
        return;
    }
    lista.Clear();
    // The XML has to be downloaded from the authority.
    Executa(t, SqlResposta,
            {{"chave", chave},
             {"protocolo", DM->NFCe.WebServices().Consulta.Protocolo},
             {"recibo", ""},
             {"status", "A"},
             {"pdf", ""},
             {"xml", ""},
             {"mensagem", "Autorizada; o arquivo XML desta NFC-e não foi encontrado neste terminal."},
             {"codigo", codigo}});
    DescreveNFCe(t, codigo, "A autorização da", true, ConsultadaDeNovo);
    t.CommitRetaining();
}

std::vector<TDocumentoEnviado> Enviados(TDbTransaction& t, int codigo) {
    std::vector<TDocumentoEnviado> enviados;
    TDbQuery q(t.Connection(), &t);
    q.SetSQL("select chave, xml from nfce where codigo = :codigo and chave <> ''");
    q.ParamByName("codigo").SetInteger(codigo);
    q.Open();
    if (!q.IsEmpty()) enviados.push_back({q.FieldByName("CHAVE").AsString(), q.FieldByName("XML").AsString()});
    q.Close();
    q.SetSQL(SqlAnteriores);
    q.ParamByName("codigo").SetInteger(codigo);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        enviados.push_back({q.FieldByName("CHAVE").AsString(), q.FieldByName("XML").AsString()});
    return enviados;
}

TSituacao ConsultaEnviados(const std::vector<TDocumentoEnviado>& enviados) {
    TSituacao s;
    std::string inexistente, semResposta;
    for (const TDocumentoEnviado& d : enviados) {
        DM->NFCe.NotasFiscais().Clear();
        TConsultaChave consultada = ConsultaChave(d.Xml, d.Chave);
        if (consultada.cStat != 0) s.Relogio = consultada.relogio;
        if (TFiscNFe::CstatProcessado(consultada.cStat)) {
            s.Autorizada = d.Chave;
            s.Consulta = std::move(consultada);
            s.Desconhecidas = false;
            return s;
        }
        DM->NFCe.NotasFiscais().Clear();
        std::string& motivo = consultada.cStat == NFCeInexistente ? inexistente : semResposta;
        if (motivo.empty()) motivo = consultada.motivo.empty() ? "a SEFAZ não respondeu" : consultada.motivo;
    }
    s.Desconhecidas = semResposta.empty();
    s.Motivo = s.Desconhecidas ? inexistente : semResposta;
    return s;
}

} // namespace emissaonfce
