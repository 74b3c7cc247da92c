/*
 * Runs the actions of the register report screen. It filters registers by a date range, exports,
 * mails or queues prints of the closing reports of the selected registers, and shows an A4 report.
 * For the current register's sales it deletes a sale, issues an NFC-e or prints a receipt, and it
 * also shows a per-client summary. CaixaAtual and PedidoAtual read the current record of dm_'s
 * queries, and grids are redrawn through MostraResumos or MostraVendas after a change. Writes go
 * through dm_.transacao, committed or rolled back with the Retaining calls so the screen's
 * datasets keep their transaction.
 */
#include "pos/caixa/urel_caixa.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>


#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/db/EDatabaseError.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/Dialogs.h"
#include "pos/caixa/ExclusaoVenda.h"
#include "pos/caixa/FechamentoCaixa.h"
#include "pos/comum/uGradeDados.h"
#include "pos/comum/uSenhaMaster.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/funcoes.h"
#include "pos/core/uFalhas.h"
#include "pos/core/uFormularios.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"
#include "pos/nfce/uEmissaoNFCe.h"
#include "pos/receb/uDMRest.h"
#include "pos/relatorios/udmrel.h"
#include "pos/relatorios/urCupom.h"
#include "pos/relatorios/urelResumo.h"

// ---- Registers and their summaries ---------------------------------------

int Tfrel_caixa::CaixaAtual() {
    TDbDataSet& q = dm_.qConsCaixas;
    // Gives 0 when the query is closed or empty, and callers take 0 as no register and stop.
    return q.Active() && !q.IsEmpty() ? q.FieldByName("CODIGO").AsInteger() : 0;
}

int Tfrel_caixa::PedidoAtual() {
    TDbDataSet& q = dm_.qResumoPedidos;
    // Gives 0 when there is no sale, which makes the sale actions return early.
    return q.Active() && !q.IsEmpty() ? q.FieldByName("CODIGO").AsInteger() : 0;
}

void Tfrel_caixa::MostraResumos() {
    // Each summary grid is redrawn from its dataset's present state.
    for (TGradeDados* g : {gridServicos, gridGarcons, gridCouvert, gridPedidos, gridItens, gridPerdas,
                           gridCancelamentos, gridExcluidas, gridItensExcluidos})
        g->Mostra();
}

void Tfrel_caixa::btnFiltrarClick() {
    TDbDataSet& q = dm_.qConsCaixas;
    try {
        // The query is closed first so that the new date range is used when it reopens.
        q.Close();
        q.ParamByName("ini").SetDateTime(ParaData(dtini->date()));
        q.ParamByName("fim").SetDateTime(ParaData(dtfim->date()));
        q.Open();
    } catch (const Exception&) {
        // A failed open leaves the query closed, and the lines below then count 0 records and skip
        // the selection.
        Mensagem(1, "Erro ao consultar caixa!");
    }
    pnlTotal->setText("Total de Registros = " + QString::number(q.Active() ? q.RecordCount() : 0));
    gridCaixas->Mostra();
    // RecNo is 1-based and Linha takes the 0-based record, giving its row in the grid's current
    // order.
    if (q.Active() && !q.IsEmpty()) gridCaixas->SelecionaLinha(gridCaixas->Modelo().Linha(q.RecNo() - 1));
    MostraResumos();
}

std::vector<int> Tfrel_caixa::CaixasSelecionados() {
    std::vector<int> caixas;
    TDbDataSet& q = dm_.qConsCaixas;
    if (!q.Active()) return caixas;
    // The field index is looked up once for all selected rows.
    const int campo = q.FieldDefs().IndexOf("CODIGO");
    // Selecionados gives 1-based record numbers, so records 3 and 5 read rows 2 and 4, without
    // moving the current record.
    for (int registro : gridCaixas->Selecionados()) caixas.push_back(q.RowAt(registro - 1)[campo].AsInteger());
    return caixas;
}

void Tfrel_caixa::btnExportarClick() {
    try {
        // A failure stops the loop, so registers before it stay exported while the later ones are
        // not, and the success message is not shown.
        for (int caixa : CaixasSelecionados()) FechamentoCaixa(caixa, "N");
    } catch (const Exception&) {
        Mensagem(1, "Erro ao imprimir!");
        return;
    }
    Dialogs().ShowMessage("Exportação realizada com sucesso!");
}

void Tfrel_caixa::btnEmailClick() {
    ExecutaComGuarda([this] {
        const std::vector<int> caixas = CaixasSelecionados();
        if (caixas.empty()) {
            Mensagem(2, "Selecione na lista os caixas que serão enviados!");
            return;
        }
        TFiscMail& mail = dm_.ConfiguraEmail();
        // A non-empty text names what the mail account lacks; it is shown as a warning and nothing
        // is sent.
        if (const std::string falta = FaltaContaEmail(mail); !falta.empty()) {
            Mensagem(2, falta);
            return;
        }
        // The destination starts as the configured sender and the user may change it; cancelling
        // sends nothing.
        std::string para = mail.From;
        if (!Dialogs().InputText("Enviar por Email", "Email de destino", false, para)) return;
        // The reports go as the message's text, which the mail declares UTF-8.
        std::string relatorios;
        try {
            // Every report is put after a CRLF, and one failed report stops the mail before it is
            // built.
            for (int caixa : caixas) relatorios += "\r\n" + TextoSimplesFechamento(caixa);
        } catch (const Exception&) {
            Mensagem(1, "Erro ao gerar o relatório de fechamento!");
            return;
        }
        mail.Clear();
        mail.AddAddress(RemoveEspacos(para));
        std::string numeros;
        // The numbers are joined with ", ", and the subject and the text pick singular or plural
        // by how many registers there are.
        for (int caixa : caixas) numeros += (numeros.empty() ? "" : ", ") + ZerosEsquerda(caixa, 6);
        mail.Subject = (caixas.size() == 1 ? "Fechamento do caixa " : "Fechamento dos caixas ") + numeros;
        mail.AltBody = std::string(caixas.size() == 1 ? "Segue o relatório" : "Seguem os relatórios") +
                       " de fechamento (" + numeros + ").\r\n" + relatorios + "\r\n" +
                       dm_.qConfig.FieldByName("EMPRESA").AsString();
        try {
            // A failed send is reported through FalhaEmail with the exception text; the success
            // message appears only after Send returns.
            mail.Send();
        } catch (const std::exception& e) {
            Mensagem(1, FalhaEmail(mail, e.what()));
            return;
        }
        Dialogs().ShowMessage("Email enviado com sucesso!");
    });
}

void Tfrel_caixa::InsereImpressaoCaixa(int tipo, int caixa) {
    // tipo comes from the fixed callers and is put into the SQL text, while the register is bound
    // as a parameter.
    Executa(dm_, "insert into prefechamento(garcon,tipo,pedido) values (0," + std::to_string(tipo) + ",:ncaixa)",
            {{"ncaixa", caixa}});
    TGravacaoDe::Registro("O pedido de impressão do relatório do caixa " + std::to_string(caixa), false,
                          "Peça a impressão de novo.")
        .Descreve(dm_.transacao);
    // Each register's row is committed on its own, so when a later one fails the earlier requests
    // stay queued.
    dm_.transacao.CommitRetaining();
}

void Tfrel_caixa::PedeImpressaoCaixas(int tipo) {
    try {
        // The first failure ends the loop; the rollback undoes only that register's uncommitted
        // insert.
        for (int caixa : CaixasSelecionados()) InsereImpressaoCaixa(tipo, caixa);
    } catch (const Exception&) {
        try {
            // A failed rollback is swallowed so that the message below still refers to the first
            // error.
            dm_.transacao.RollbackRetaining();
        } catch (const Exception&) {
            // the request that failed is the one the user is told about
        }
        Mensagem(1, "Erro ao imprimir!");
    }
}

// Each button queues requests of its own tipo for the selected registers.
void Tfrel_caixa::NaBobinaClick() { PedeImpressaoCaixas(4); }
void Tfrel_caixa::DetalhesPesadosClick() { PedeImpressaoCaixas(9); }
void Tfrel_caixa::ResumoPesadosClick() { PedeImpressaoCaixas(10); }

void Tfrel_caixa::RelatorioA4Click() {
    ExecutaComGuarda([this] {
        const int caixa = CaixaAtual();
        if (!caixa) return;
        // The query is bound to the current register and then closed again whether or not
        // Visualiza throws.
        rel_.qcaixa.Close();
        rel_.qcaixa.ParamByName("codigo").SetInteger(caixa);
        rel_.qcaixa.Open();
        try {
            Visualiza(rel_.relCaixa);
        } catch (...) {
            rel_.qcaixa.Close();
            throw;
        }
        rel_.qcaixa.Close();
    });
}

// ---- Sales ---------------------------------------------------------------

bool Tfrel_caixa::PedeSenhaMaster(const std::string& titulo) {
    // Confirmada is read only after the modal dialog has closed.
    TfSenhaMaster senha(this);
    senha.setWindowTitle(QString::fromStdString(titulo));
    ExibeModal(senha);
    return senha.Confirmada();
}

void Tfrel_caixa::btnExcluirVendaClick() {
    ExecutaComGuarda([this] {
        const int pedido = PedidoAtual();
        // Nothing happens without a current sale or when CaixaNaTelaAberto is false.
        if (!pedido || !CaixaNaTelaAberto()) return;
        const TDbValue usuario =
            dm_.tabLogin.Active() && !dm_.tabLogin.IsEmpty() ? dm_.tabLogin.FieldByName("CODIGO").Value() : TDbValue();
        TExclusaoVenda exclusao(dm_.Banco, dm_.transacao, usuario, dm_.rota.vTerminal);
        // The obstacle is checked before the password is asked, and the grids are refreshed before
        // the error reaches ExecutaComGuarda.
        if (const std::string impede = exclusao.Impedimento(pedido); !impede.empty()) {
            MostraVendas();
            throw Exception(impede);
        }
        // Refusing the password leaves the sale untouched.
        if (!PedeSenhaMaster("Excluir venda nº " + std::to_string(pedido))) return;
        try {
            // The deletion and its log entry share one transaction: either both are committed or
            // any exception rolls back both.
            exclusao.Exclui(pedido);
            TGravacaoDe::Registro("A exclusão da venda nº " + std::to_string(pedido), true, "Exclua-a de novo.")
                .Descreve(dm_.transacao);
            dm_.transacao.CommitRetaining();
        } catch (const Exception&) {
            // Nothing of the sale is deleted here; the grid shows the sales as they are.
            dm_.transacao.RollbackRetaining();
            MostraVendas();
            throw;
        }
        MostraVendas();
    });
}

void Tfrel_caixa::MostraVendas() {
    // Each query is refreshed before the two grids that read it are redrawn.
    dm_.qResumoPedidos.Refresh();
    gridPedidos->Mostra();
    gridItens->Mostra();
    dm_.qVendasExcluidas.Refresh();
    gridExcluidas->Mostra();
    gridItensExcluidos->Mostra();
}

void Tfrel_caixa::btnGerarNFCeClick() {
    ExecutaComGuarda([this] {
        if (!PedidoAtual()) return;
        // "Não" means no NFC-e yet; any other value opens the NFC-e search form instead of
        // issuing.
        if (dm_.qResumoPedidos.FieldByName("NFCE").AsString() != "Não") {
            Dialogs().ShowMessage("Já existe NFCe vinculada. Acesse a tela de NFCe para ter acesso aos dados!");
            AbreFormulario("TfPesqNFCe", "NFCe", this);
            return;
        }
        // A missing DMRest counts as having no internet.
        auto temInternet = [this] {
            if (dm_.DMRest && dm_.DMRest->TemInternet()) return true;
            Dialogs().ShowMessage("Sem conexão com a internet! Teste em: " + dm_.rota.vcknet);
            return false;
        };
        // The discount is read from the current sale before the emission uses it.
        const Currency desconto = dm_.qResumoPedidos.FieldByName("DESCONTO").AsCurrency();
        if (!EmitirNFCeDoPedido(PedidoAtual(), desconto, ExibeModal, temInternet)) {
            MostraVendas();  // a sale deleted meanwhile leaves the list
            return;
        }
        // Only the sales list is refreshed, so its NFCE column shows the new note.
        dm_.qResumoPedidos.Refresh();
        gridPedidos->Mostra();
        Dialogs().ShowMessage("NFCe gerada com sucesso!");
    });
}

void Tfrel_caixa::btnComprovanteClick() {
    ExecutaComGuarda([this] {
        const int pedido = PedidoAtual();
        if (!pedido) return;
        // In server mode a sale already waiting in the queue is skipped without a message.
        if (dm_.rota.vimpcaixa == "Servidor" && comprovante_.JaNaFila(pedido)) return;
        // The sale is held from the check to the commit: a deletion on
        // another terminal waits, or has already been told here.
        try {
            TomaVenda(dm_.Banco, dm_.transacao, pedido, "Nenhum comprovante foi impresso.");
            ImprimeComprovante(pedido);
            dm_.transacao.CommitRetaining();
        } catch (const EPedidoEmUso& e) {
            dm_.transacao.RollbackRetaining();
            throw Exception(e.Mensagem("da venda nº " + std::to_string(pedido), "nenhum comprovante foi impresso."));
        } catch (const EVendaAusente&) {
            dm_.transacao.RollbackRetaining();
            MostraVendas();
            throw;
        } catch (const std::exception& e) {
            // Other errors go to comprovante_.Falhou, and when it returns a text that text is
            // raised in place of the original error.
            if (const std::optional<std::string> perda = comprovante_.Falhou(dm_.transacao, e)) throw Exception(*perda);
            throw;
        } catch (...) {
            // Any other error is rolled back and passed on unchanged.
            dm_.transacao.RollbackRetaining();
            throw;
        }
        // The notice is shown only in server mode and only after the commit.
        if (dm_.rota.vimpcaixa == "Servidor") Dialogs().ShowMessage("Impressão enviada!");
    });
}

void Tfrel_caixa::ImprimeComprovante(int pedido) {
    // Outside server mode the receipt is printed here through a dialog on the configured printer,
    // and no row is written.
    if (dm_.rota.vimpcaixa != "Servidor") {
        TfrCupom cupom(rel_);
        rel_.qpedido.ParamByName("codigo").SetInteger(pedido);
        ImprimeComDialogo(cupom.Recibo, dm_.rota.vimpcaixaNome);
        return;
    }
    // In server mode a request row of tipo 2 with a generated code and the sale's client is
    // inserted; btnComprovanteClick commits it.
    Executa(dm_,
            "insert into prefechamento (codigo, mesa, cliente, garcon, tipo, pedido)"
            "values(:codigo, :mesa, :cliente, :garcon, :tipo, :pedido)",
            {{"codigo", CodigoGerado(dm_.Banco, "prefechamento")},
             {"mesa", 0},
             {"cliente", dm_.qResumoPedidos.FieldByName("CODCLI").Value()},
             {"garcon", 0},
             {"tipo", 2},
             {"pedido", pedido}});
    comprovante_.Envia(dm_.transacao, pedido);
}

// ---- Client summary ------------------------------------------------------

void Tfrel_caixa::btnProcurarClick() {
    ExecutaComGuarda([this] {
        TDbQuery& q = rel_.qResCli;
        q.Close();
        // An empty field sends 0, and QString::toInt also gives 0 for text that is not a number.
        q.ParamByName("codcli").SetInteger(edtCliente->text().isEmpty() ? 0 : edtCliente->text().toInt());
        // The summary is limited to the current register, or 0 when there is none.
        q.ParamByName("codcaixa").SetInteger(CaixaAtual());
        q.Open();
        if (q.IsEmpty()) {
            q.Close();
            Mensagem(1, "Nenhum dado encontrado para o cliente/ficha informado!");
            return;
        }
        TfrelResumo resumo(rel_);
        // The query is closed whether or not the preview throws.
        try {
            Visualiza(resumo.relResumoCli);
        } catch (...) {
            q.Close();
            throw;
        }
        q.Close();
    });
}

