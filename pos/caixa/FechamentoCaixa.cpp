/*
 * Builds the register-closing report. LeDadosFechamento runs the register's queries into a
 * TDadosFechamento; TLeiaute turns that into text lines laid out for a file, a printer or plain
 * text. FechamentoCaixa writes the file first and then, by the impcaixa flag, prints the report or
 * opens the file. The printer is built by an installable factory, and the pause before the printer
 * is switched off is a settable value; each is kept in a function-local static and swapped by the
 * Define functions.
 */
#include "pos/caixa/FechamentoCaixa.h"

#include <chrono>
#include <filesystem>
#include <utility>

#include "platform/ArquivoAtomico.h"
#include "platform/ArquivoPrivado.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/Utf8.h"
#include "platform/db/DbQuery.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ProcessMessages.h"
#include "platform/ui/ShellOpen.h"
#include "pos/core/funcoes.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/udm.h"
#include "printing/posprinter/FiscPosPrinter.h"
#include "printing/posprinter/FiscTextoLiteral.h"

namespace {

// The product's banner and address at the foot of the report.
constexpr const char* Rodape1 = "PDV Vantora - Automação para Bares e Restaurantes";
constexpr const char* Rodape2 = "www.vantora.com.br";

// ---- reading ---------------------------------------------------------------

// Runs `sql` with every parameter set to the register's number and calls
// `linha` for each row.
template <class Linha>
void Percorre(const std::string& sql, int numero, Linha linha) {
    // Every parameter gets the same number, so a query that repeats :numero, such as the three
    // sums in LeCaixa, needs no separate binding; pending events are processed after each query.
    TDbQuery q(DM->Banco);
    q.SetSQL(sql);
    for (size_t i = 0; i < q.Params().Count(); ++i) q.Params()[i].SetInteger(numero);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) linha(q);
    ProcessMessages();
}

// Empty when the date is null; the time is added only when present.
std::string DataHora(TDbQuery& q, const char* data, const char* hora) {
    if (q.FieldByName(data).IsNull()) return "";
    std::string texto = FormatBR::Data(q.FieldByName(data).AsDateTime());
    if (!q.FieldByName(hora).IsNull()) texto += " " + FormatBR::Hora(q.FieldByName(hora).AsDateTime());
    return texto;
}

// Any amount below zero is shown as zero.
Currency Positivo(TDbQuery& q, const char* campo) {
    Currency v = q.FieldByName(campo).AsCurrency();
    return v > Currency(0) ? v : Currency(0);
}

// With no row in qimpcaixa the printer settings keep TImpressoraCaixa's defaults.
TImpressoraCaixa LeImpressora() {
    TImpressoraCaixa i;
    TDbDataSet& q = DM->qimpcaixa;
    q.Close();
    q.Open();
    if (q.IsEmpty()) return i;
    i.colunas = q.FieldByName("COLUNAS").AsInteger();
    i.linhas = q.FieldByName("LINHAS").AsInteger();
    i.guilhotina = q.FieldByName("GUILHOTINA").AsString();
    i.porta = q.FieldByName("PORTA").AsString();
    i.fabricante = q.FieldByName("FABRICANTE").AsString();
    i.vias = q.FieldByName("VIAS").AsInteger();
    return i;
}

std::vector<TResumoCaixa> LeResumo(const std::string& sql, int numero, const char* codigo, const char* nome,
                                   const char* valor1, const char* valor2) {
    std::vector<TResumoCaixa> linhas;
    Percorre(sql, numero, [&](TDbQuery& q) {
        linhas.push_back({q.FieldByName(codigo).AsInteger(), q.FieldByName(nome).AsString(),
                          q.FieldByName(valor1).AsCurrency(), q.FieldByName(valor2).AsCurrency()});
    });
    return linhas;
}

// tipo 1 gives the deductions and tipo 0 the receipts, as LeDadosFechamento calls it.
std::vector<TFormaCaixa> LeFormas(int numero, int tipo) {
    std::vector<TFormaCaixa> formas;
    Percorre("select * from relcaixaforma(:numero) where tipo = " + std::to_string(tipo), numero, [&](TDbQuery& q) {
        formas.push_back({q.FieldByName("formapagto").AsString(), q.FieldByName("valor").AsCurrency()});
    });
    return formas;
}

void LeCaixa(TDadosFechamento& d) {
    Percorre("select sum(p.troco)as troco from pedido p where p.caixa = :numero", d.numero,
             [&](TDbQuery& q) { d.troco = q.FieldByName("troco").AsCurrency(); });
    Percorre("select suprimento, dataabertura, horaabertura, datafechamento, horafechamento from caixa "
             "where codigo = :numero",
             d.numero, [&](TDbQuery& q) {
                 d.suprimento = Positivo(q, "suprimento");
                 d.abertura = DataHora(q, "dataabertura", "horaabertura");
                 d.fechamento = DataHora(q, "datafechamento", "horafechamento");
             });
    // Selecting from RDB$DataBase yields one row holding the three sums.
    Percorre("select ( select sum(valor) from sangria where caixa = :numero and tipo = 'E') as entrada, "
             "       ( select sum(valor) from sangria where caixa = :numero and tipo = 'S') as saida, "
             "       ( select sum(a.pago) from apagar a where a.codcaixa = :numero and a.caixa = 'S' ) as contas "
             "from RDB$DataBase ",
             d.numero, [&](TDbQuery& q) {
                 d.entradas = Positivo(q, "entrada");
                 d.saidas = Positivo(q, "saida");
                 d.contas = Positivo(q, "contas");
             });
}

// Only the first row of each procedure is kept; with no row the optional stays empty and that
// section is left out of the report.
void LeServicoECouvert(TDadosFechamento& d) {
    Percorre("select * from relservico(:caixa)", d.numero, [&](TDbQuery& q) {
        if (d.servico) return;
        d.servico = TServicoCaixa{q.FieldByName("quant").AsInteger(), q.FieldByName("percentual").AsCurrency(),
                                  q.FieldByName("valorservico").AsCurrency(), q.FieldByName("quebra").AsCurrency(),
                                  q.FieldByName("realizado").AsCurrency()};
    });
    Percorre("select * from relcouvert(:caixa)", d.numero, [&](TDbQuery& q) {
        if (d.couvert) return;
        d.couvert = TCouvertCaixa{q.FieldByName("quant").AsInteger(), q.FieldByName("valor").AsCurrency(),
                                  q.FieldByName("quebra").AsCurrency(), q.FieldByName("total").AsCurrency()};
    });
}

// ---- layout ----------------------------------------------------------------

std::string M(Currency v) { return FormatBR::Numero(v, 2); }
std::string I(int v) { return FormatBR::Numero(static_cast<double>(v), 0); }

// What the report is laid out for: the file and the printer carry the
// printer's tags of the footer, the paper feed and the cut; the plain text
// (e-mail) carries none.
enum class TSaida { Arquivo, Impressora, TextoSimples };

// C is the printer's width in columns, and W = C − 16 is the label width, leaving "=" plus 15 for
// the amount. With 48 columns, W is 32 and a value line is 32 + 1 + 15 = 48.
class TLeiaute {
public:
    TLeiaute(const TDadosFechamento& d, TSaida saida)
        : d_(d), saida_(saida), imp_(saida == TSaida::Impressora), C(d.impressora.colunas), W(C - 16) {}

    std::vector<std::string> Monta();

private:
    void Add(std::string linha) { linhas_.push_back(std::move(linha)); }
    std::string L(const std::string& t, int w) const { return AlinhaEsquerda(t, w); }
    std::string R(const std::string& t, int w) const { return AlinhaDireita(t, w); }
    std::string X(const char* t) const { return Replica(t, C); }
    // Database text as printed: kept from being read as printer tags.
    std::string Visivel(const std::string& doBanco) const;
    std::string Db(const std::string& doBanco) const;
    // prefixo + database text, filled on the right to w by its visible width.
    std::string Rotulo(const std::string& prefixo, const std::string& doBanco, int w) const;
    std::string Valor(const std::string& rotulo, Currency v) const { return L(rotulo, W) + "=" + R(M(v), 15); }

    void Cabecalho();
    Currency Resumo(const std::string& vazia, const std::string& titulo, const std::string& coluna1,
                    const std::string& coluna2, int digitos, const std::vector<TResumoCaixa>& linhas,
                    const std::string& coluna3 = "Vendido");
    void Servico();
    void Couvert();
    Currency Formas(const std::vector<TFormaCaixa>& formas, bool descontaTroco);
    Currency Excluidas();
    void Usuarios();
    void Rodape();

    const TDadosFechamento& d_;
    TSaida saida_;
    bool imp_;
    int C, W;
    std::vector<std::string> linhas_;
};

// For the printer, width is measured on the text stripped of tags, while Db wraps the text so it
// prints literally.
std::string TLeiaute::Visivel(const std::string& doBanco) const {
    return imp_ ? TextoSemTags(doBanco) : doBanco;
}

std::string TLeiaute::Db(const std::string& doBanco) const {
    return imp_ ? BlocoLiteral(doBanco) : doBanco;
}

// The padding is whatever L adds past the visible text, so the printed line lines up even when the
// escaped database text is longer than what shows.
std::string TLeiaute::Rotulo(const std::string& prefixo, const std::string& doBanco, int w) const {
    std::string visivel = prefixo + Visivel(doBanco);
    return prefixo + Db(doBanco) + L(visivel, w).substr(visivel.size());
}

void TLeiaute::Cabecalho() {
    Add("Fechamento do Caixa [ " + ZerosEsquerda(d_.numero, 6) + " ]");
    Add(L("Abertura  : " + d_.abertura, C));
    Add(L("Fechamento: " + d_.fechamento, C));
    Add(X("-"));
    Add("");
}

// A list with no rows prints nothing and returns zero. Otherwise it returns the total of the
// second value: the products' total is the sales figure used in the closing.
Currency TLeiaute::Resumo(const std::string& vazia, const std::string& titulo, const std::string& coluna1,
                          const std::string& coluna2, int digitos, const std::vector<TResumoCaixa>& linhas,
                          const std::string& coluna3) {
    Currency total1, total2;
    if (linhas.empty()) return total2;
    Add(vazia);
    Add(titulo);
    Add(vazia);
    Add(L(coluna1, W) + R(coluna2, 8) + R(coluna3, 8));
    for (const TResumoCaixa& l : linhas) {
        Add(Rotulo(ZerosEsquerda(l.codigo, digitos) + "-", l.nome, W) + "=" + R(M(l.valor1), 7) + R(M(l.valor2), 8));
        total1 += l.valor1;
        total2 += l.valor2;
    }
    Add(R("----------", C));
    Add(L("Totalizacao", W) + "=" + R(M(total1), 7) + R(M(total2), 8));
    Add(X("-"));
    return total2;
}

void TLeiaute::Servico() {
    if (!d_.servico) return;
    const TServicoCaixa& s = *d_.servico;
    Add("");
    Add("Resumo dos Servicos");
    Add("");
    Add(R("Atendimentos            => " + I(s.quant), C));
    Add(R("(+) Total em Serviços " + FormatBR::Numero(s.percentual, 2) + " % => " + M(s.valor), C));
    Add(R("(-) Quebra de Servico   => " + M(s.quebra), C));
    Add(R("----------", C));
    Add(R("Realizado               => " + M(s.realizado), C));
    Add(X("-"));
}

void TLeiaute::Couvert() {
    if (!d_.couvert) return;
    const TCouvertCaixa& c = *d_.couvert;
    Add("");
    Add("Resumo do Couvert Artistico");
    Add("");
    Add(R("Quantidade de Pessoas => " + I(c.quant), C));
    Add(R("(+)Total do Couvert   => " + M(c.valor), C));
    Add(R("(-)Quebras/Couvert    => " + M(c.quebra), C));
    Add(R("---------------", C));
    Add(R("(=)Total Apurado      => " + M(c.total), C));
    Add(X("-"));
}

// The lines of the deductions or receipts and their total; a receipt named
// exactly "DINHEIRO" shows its amount less the change of the register's orders.
Currency TLeiaute::Formas(const std::vector<TFormaCaixa>& formas, bool descontaTroco) {
    Currency total;
    for (const TFormaCaixa& f : formas) {
        // With DINHEIRO at 100,00 and change of 15,00, the line shows 85,00, and the 85,00 is what
        // is added to the total.
        Currency v = descontaTroco && f.forma == "DINHEIRO" ? f.valor - d_.troco : f.valor;
        Add(Rotulo("(" + std::string(descontaTroco ? "+" : "-") + ") ", f.forma, W) + "=" + R(M(v), 15));
        total += v;
    }
    Add(R("----------", C));
    Add(R(M(total), C));
    return total;
}

// The sales deleted from the register, apart from what it sold and received:
// each with when and by whom, its change and its amount due, and their totals.
Currency TLeiaute::Excluidas() {
    if (d_.excluidas.empty()) return Currency(0);
    Add("");
    std::vector<TResumoCaixa> linhas;
    for (const TVendaExcluida& v : d_.excluidas)
        linhas.push_back({v.pedido, v.quando + " " + v.responsavel, v.troco, v.apagar});
    return Resumo("", "Vendas Excluídas", "Pedido-Exclusão-Usuário", "Troco", 6, linhas, "Valor");
}

// Relies on rows ordered by tipo and then usuario, as the query in LeDadosFechamento sorts them.
// The deductions heading is printed when tipo changes, and a user's name only when it differs from
// the previous row's.
void TLeiaute::Usuarios() {
    if (d_.usuarios.empty()) return;
    Add("Recebimentos por Usuário");
    Add("(+) Entradas");
    Add(" " + Db(d_.usuarios.front().usuario));
    int tipoAnterior = d_.usuarios.front().tipo;
    std::string ultimoUsuario = d_.usuarios.front().usuario;
    for (const TUsuarioCaixa& u : d_.usuarios) {
        if (u.tipo != tipoAnterior) Add("(-) Abatimentos");
        if (u.usuario != ultimoUsuario) {
            Add(" " + Db(u.usuario));
            ultimoUsuario = u.usuario;
        }
        Add(Rotulo("     ", u.forma, W) + "=" + R(M(u.valor), 15));
        tipoAnterior = u.tipo;
    }
    Add(X("="));
}

// Plain text gets the footer without tags. Printer and file get the centred, italic tags, the feed
// lines, and the partial cut when the cutter flag is "S".
void TLeiaute::Rodape() {
    if (saida_ == TSaida::TextoSimples) {
        Add(Rodape1);
        Add(Rodape2);
        return;
    }
    Add(std::string("<c><i>") + Rodape1 + "</i></c>");
    Add(std::string("<c><i>") + Rodape2 + "</i></c>");
    for (int i = 0; i < d_.impressora.linhas; ++i) Add("");
    if (d_.impressora.guilhotina == "S") Add("</corte_parcial>");
}

// With sales of 500, service of 50, no cover charge and deductions of 20, "A Receber" is 530. The
// register total is receipts + float + income − outgoings − bills. Deleted sales are shown but
// take part in neither.
std::vector<std::string> TLeiaute::Monta() {
    Cabecalho();
    Resumo(" ", "Resumo dos Garcons", "Cod-Garcon", "Comissao", 3, d_.garcons);
    Add("");
    Servico();
    Add("");
    Couvert();
    Add("");
    Currency vendas = Resumo("", "Resumo dos Produtos", "Cod.-Produto", "Quantid.", 4, d_.produtos);
    Add("");
    Resumo("", "Resumo das Perdas", "Cod.-Produto", "Quantid.", 4, d_.perdas);
    Add("");
    Resumo("", "Resumo dos Cancelamentos", "Cod.-Produto", "Quantid.", 4, d_.cancelamentos);
    const Currency excluidas = Excluidas();

    Currency servico = d_.servico ? d_.servico->valor : Currency(0);
    Currency couvert = d_.couvert ? d_.couvert->total : Currency(0);
    Add(X("="));
    Add(Centraliza(" FECHAMENTO ", "*", C));
    Add(X("="));
    Add(Valor("(+) Vendas         ", vendas));
    if (couvert > Currency(0)) Add(Valor("(+) Couvert        ", couvert));
    if (servico > Currency(0)) Add(Valor("(+) Serviço        ", servico));
    Add(R("----------", C));
    Add(R(M(vendas + couvert + servico), C));
    Add(X("-"));

    Currency abatimentos;
    if (!d_.abatimentos.empty()) {
        Add("Abatimentos");
        abatimentos = Formas(d_.abatimentos, false);
        Add(X("-"));
    }
    Add(Valor("A Receber", vendas + servico + couvert - abatimentos));
    Add(X("-"));

    Currency recebido;
    if (!d_.recebimentos.empty()) {
        Add("Recebimentos");
        recebido = Formas(d_.recebimentos, true);
        Add(X("="));
    }
    Add(Valor("(+) Suprimento", d_.suprimento));
    Add(Valor("(+) Entradas", d_.entradas));
    Add(Valor("(-) Saídas", d_.saidas));
    Add(Valor("(-) Contas a Pagar", d_.contas));
    Add(Valor("(=) Total em Caixa", recebido + d_.suprimento + d_.entradas - d_.saidas - d_.contas));
    Add(X("="));
    if (!d_.excluidas.empty()) {
        // Told beside the figures above, none of which it is part of.
        Add(Valor("Vendas Excluídas (fora do total)", excluidas));
        Add(X("="));
    }
    Usuarios();
    Rodape();
    // linhas_ is moved out, so each TLeiaute is meant for one Monta.
    return std::move(linhas_);
}

// ---- output ----------------------------------------------------------------

class TImpressoraPos : public TImpressoraFechamento {
public:
    bool Configura(const TImpressoraCaixa& i) override {
        return ConfiguraImpressora(impressora_, i.fabricante, i.porta, i.guilhotina, i.colunas, i.linhas);
    }
    void Ativar() override { impressora_.Ativar(); }
    void Imprimir(const std::string& texto) override { impressora_.Imprimir(texto, false, true, true, 1); }
    void Desativar() override { impressora_.Desativar(); }

private:
    TFiscPosPrinter impressora_;
};

TCriaImpressoraFechamento& CriaImpressora() {
    static TCriaImpressoraFechamento cria;
    return cria;
}

std::chrono::milliseconds& PausaImpressao() {
    static std::chrono::milliseconds pausa{1500};
    return pausa;
}

std::string Junta(const std::vector<std::string>& linhas, const char* fimDeLinha) {
    std::string texto;
    for (const std::string& l : linhas) texto += l + fimDeLinha;
    return texto;
}

// A failed configuration shows a message and prints nothing. The text is built once and printed
// once per copy. Events keep being processed for the pause before the printer is switched off. An
// Exception raised while printing is shown, not propagated.
void Imprime(const TDadosFechamento& d) {
    std::unique_ptr<TImpressoraFechamento> impressora =
        CriaImpressora() ? CriaImpressora()() : std::make_unique<TImpressoraPos>();
    if (!impressora->Configura(d.impressora)) {
        Mensagem(1, "Erro ao configurar Impressora!");
        return;
    }
    try {
        impressora->Ativar();
        if (d.impressora.vias > 0) {
            std::string texto = Junta(TextoFechamento(d, true), "\n");
            for (int i = 0; i < d.impressora.vias; ++i) impressora->Imprimir(texto);
        }
        ProcessMessagesFor(PausaImpressao());
        impressora->Desativar();
    } catch (const Exception& e) {
        Mensagem(1, e.Message());
    }
}

// The file uses CRLF line ends and Windows-1252, with "?" for characters that encoding lacks; the
// folder is created when missing.
std::string GravaArquivo(const TDadosFechamento& d, TDateTime momento) {
    std::filesystem::path pasta = DM->vcam + "Caixas";
    std::error_code erro;
    CriarPastas(pasta, erro);
    if (erro) throw Exception("Não foi possível criar a pasta " + pasta.string() + ": " + erro.message());
    std::string caminho = (pasta / NomeArquivoFechamento(d.numero, momento)).string();
    // The register's figures are the user's alone, as every file the program writes.
    arquivo::GravarAtomico(caminho, utf8::ToWin1252(Junta(TextoFechamento(d, false), "\r\n"), "?"));
    return caminho;
}

} // namespace

TDadosFechamento LeDadosFechamento(int numero) {
    TDadosFechamento d;
    d.numero = numero;
    // The printer is read first, since the layout takes its width from it.
    d.impressora = LeImpressora();
    LeCaixa(d);
    d.garcons = LeResumo("select * from relcaixagarcon(:numero)", numero, "codgarcon", "garcon", "vcomissao", "valor");
    LeServicoECouvert(d);
    d.produtos = LeResumo("select * from relcaixaprod(:numero)", numero, "codprod", "produto", "quant", "total");
    d.perdas = LeResumo("select * from relcaixaperdas(:numero)", numero, "codprod", "produto", "quant", "total");
    d.cancelamentos = LeResumo("select * from relcaixacanc(:numero)", numero, "codprod", "produto", "quant", "total");
    d.abatimentos = LeFormas(numero, 1);
    d.recebimentos = LeFormas(numero, 0);
    Percorre("select tipo, usuario, forma, valor from relcaixausuario(:numero) order by tipo, usuario", numero,
             [&](TDbQuery& q) {
                 d.usuarios.push_back({q.FieldByName("tipo").AsInteger(), q.FieldByName("usuario").AsString(),
                                       q.FieldByName("forma").AsString(), q.FieldByName("valor").AsCurrency()});
             });
    Percorre("select pedido, dataexc, horaexc, responsavel, apagar, troco from relcaixaexcluidas(:numero)", numero,
             [&](TDbQuery& q) {
                 // Only the first five characters of the formatted date and of the formatted time
                 // are kept.
                 d.excluidas.push_back({q.FieldByName("pedido").AsInteger(),
                                        FormatBR::Data(q.FieldByName("dataexc").AsDateTime()).substr(0, 5) + " " +
                                            FormatBR::Hora(q.FieldByName("horaexc").AsDateTime()).substr(0, 5),
                                        q.FieldByName("responsavel").AsString(), q.FieldByName("apagar").AsCurrency(),
                                        q.FieldByName("troco").AsCurrency()});
             });
    return d;
}

std::vector<std::string> TextoFechamento(const TDadosFechamento& dados, bool paraImpressora) {
    return TLeiaute(dados, paraImpressora ? TSaida::Impressora : TSaida::Arquivo).Monta();
}

std::string TextoSimplesFechamento(int numero) {
    return Junta(TLeiaute(LeDadosFechamento(numero), TSaida::TextoSimples).Monta(), "\r\n");
}

// Register 42 gives "Caixa_000042-" followed by the digits of the date, "-", the digits of the
// time, and ".txt".
std::string NomeArquivoFechamento(int numero, TDateTime momento) {
    return "Caixa_" + ZerosEsquerda(numero, 6) + "-" + SoNumeros(FormatBR::Data(momento)) + "-" +
           SoNumeros(FormatBR::Hora(momento)) + ".txt";
}

// "S" prints and "N" opens the file, with a message naming it when opening fails; any other value
// only writes the file. The result is 1 whenever no exception is raised.
int FechamentoCaixa(int numero, const std::string& impcaixa) {
    TDateTime momento = Now();
    TDadosFechamento dados = LeDadosFechamento(numero);
    // The file first: whatever the printer does, the report is kept.
    std::string arquivo = GravaArquivo(dados, momento);
    if (impcaixa == "S") Imprime(dados);
    if (impcaixa == "N" && !ShellOpen(arquivo))
        Dialogs().ShowTyped(MessageType::Information, "Relatório de fechamento gravado em " + arquivo);
    return 1;
}

// Returns the previous factory; installing an empty one brings back the built-in printer.
TCriaImpressoraFechamento DefineImpressoraFechamento(TCriaImpressoraFechamento cria) {
    TCriaImpressoraFechamento anterior = std::move(CriaImpressora());
    CriaImpressora() = std::move(cria);
    return anterior;
}

// Returns the pause that was in effect before.
std::chrono::milliseconds DefinePausaImpressaoFechamento(std::chrono::milliseconds pausa) {
    return std::exchange(PausaImpressao(), pausa);
}

