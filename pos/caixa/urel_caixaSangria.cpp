/*
 * Edits the supplies and withdrawals of the register on screen through the shared qSangria
 * dataset. Novo appends a row for an open register and unlocks the editor, and the same button
 * then saves it. Excluir either cancels the edit or deletes the current row after checking, first
 * unlocked and then locked, that the row still exists on the server. MostraSangria copies the
 * current row, or blanks, into the editor, and GravaSangria copies the editor back and posts
 * through the single-save helper sangria_. The grid is disabled while editing, so the row being
 * edited stays current until it is saved or cancelled.
 */
#include "pos/caixa/urel_caixa.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/Dialogs.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/uGravacaoUnica.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

// Only the time of day is taken; the date parts are ignored.
QTime ParaQTime(TDateTime d) {
    const TDateParts p = DecodeDateTime(d);
    return {p.hour, p.minute, p.second};
}

} // namespace

// ---- Supplies and withdrawals --------------------------------------------

bool Tfrel_caixa::Editando() const {
    return dm_.qSangria.State() == TDataSetState::Insert || dm_.qSangria.State() == TDataSetState::Edit;
}

bool Tfrel_caixa::CaixaNaTelaAberto() {
    // An inactive or empty register list counts as not open, and so does any SIT other than "A".
    if (dm_.qConsCaixas.Active() && !dm_.qConsCaixas.IsEmpty() &&
        dm_.qConsCaixas.FieldByName("SIT").AsString() == "A")
        return true;
    Mensagem(1, "Caixa já fechado!");
    return false;
}

void Tfrel_caixa::MostraSangria() {
    TDbDataSet& q = dm_.qSangria;
    // Without a row every field reads as null, so the editor shows today's date, 00:00, no type,
    // no form and an empty value.
    const bool temLinha = q.Active() && (Editando() || !q.IsEmpty());
    auto campo = [&](const char* nome) { return temLinha ? q.FieldByName(nome).Value() : TDbValue(); };
    edtCodigo->setText(QString::fromStdString(campo("CODIGO").AsString()));
    const TDbValue data = campo("DATA"), hora = campo("HORA");
    edtData->setDate(data.IsNull() ? QDate::currentDate() : ParaQDate(data.AsDateTime()));
    edtHora->setTime(hora.IsNull() ? QTime(0, 0) : ParaQTime(hora.AsDateTime()));
    const std::string tipo = campo("TIPO").AsString();
    // Exclusivity is lifted so both type buttons can be unticked for a type that is neither E nor
    // S, such as a new row's; it is restored afterwards.
    rgTipoSangria->setExclusive(false);
    rgTipoSangria->button(0)->setChecked(tipo == "E");
    rgTipoSangria->button(1)->setChecked(tipo == "S");
    rgTipoSangria->setExclusive(true);
    edtDescricao->setText(QString::fromStdString(campo("DESCRICAO").AsString()));
    const TDbValue forma = campo("FORMA");
    // findData gives -1 for a form not in the combo, which leaves nothing selected.
    cbForma->setCurrentIndex(forma.IsNull() ? -1 : cbForma->findData(forma.AsInteger()));
    const TDbValue valor = campo("VALOR");
    edtValor->setText(valor.IsNull() ? "" : QString::fromStdString(FormatBR::Numero(valor.AsCurrency(), 2, false)));
}

void Tfrel_caixa::EditorSangriaEditavel(bool editavel) {
    for (QWidget* w : std::initializer_list<QWidget*>{edtData, edtHora, edtDescricao, cbForma, edtValor})
        w->setEnabled(editavel);
    for (QAbstractButton* b : rgTipoSangria->buttons()) b->setEnabled(editavel);
    // The two buttons keep their handlers; each handler checks Editando to choose between
    // save/cancel and new/delete.
    btnNovo->setText(editavel ? "Gravar" : "Novo");
    btnExcluir->setText(editavel ? "Cancelar" : "Excluir");
    gridSangria->setEnabled(!editavel);
}

void Tfrel_caixa::GravaSangria() {
    TDbDataSet& q = dm_.qSangria;
    const QTime h = edtHora->time();
    q.FieldByName("DATA") = TDbValue::DateValue(ParaData(edtData->date()));
    q.FieldByName("HORA") = TDbValue::TimeValue(EncodeTime(h.hour(), h.minute(), h.second()));
    q.FieldByName("TIPO").SetString(rgTipoSangria->checkedId() == 0 ? "E" : "S");
    q.FieldByName("DESCRICAO").SetString(edtDescricao->text().toUpper().toStdString());
    // With no form chosen the FORMA field keeps what it had, which is null on a new row.
    if (cbForma->currentIndex() >= 0) q.FieldByName("FORMA").SetInteger(cbForma->currentData().toInt());
    q.FieldByName("VALOR").SetCurrency(FormatBR::ParaMoeda(edtValor->text().trimmed().toStdString()));
    // The type and formatted value name the record in the messages of a lost or doubtful save.
    const std::string oQue = std::string(q.FieldByName("TIPO").AsString() == "E" ? "A entrada" : "A saída") + " de " +
                             FormatBR::Moeda(q.FieldByName("VALOR").AsCurrency());
    const TGravacaoDe sangria =
        TGravacaoDe::Registro(oQue, true, "Os valores digitados continuam na tela; grave de novo.");
    try {
        // The record's post commits it (the data module's AfterPost). A lost
        // answer leaves it as typed, in editing (nothing stored, or in doubt
        // until the next save asks); the save before, in doubt and found
        // stored, is listed once and nothing is written again.
        if (sangria_.Grava(dm_.transacao, sangria, [&] {
                sangria_.Descreve(dm_.transacao);
                q.Post();
            }) == TGravacao::JaEstavaGravada) {
            // The stored row came from the earlier save, so the pending copy is cancelled and the
            // list read again to show it once.
            q.Cancel();
            LeSangrias();
        }
    } catch (const EGravacaoPerdida&) {
        // The lost-save exception passes on untouched instead of reaching the generic handler
        // below.
        throw;
    } catch (const std::exception& e) {
        // The register was closed on the server terminal while this was saved:
        // the database waited for the closing and refused the money moved.
        if (RecusaCaixaFechado(e)) throw Exception("Caixa já fechado!");
        throw;
    }
}

void Tfrel_caixa::LeSangrias() {
    dm_.qSangria.Close();
    dm_.qSangria.ParamByName("caixa").SetInteger(CaixaAtual());
    dm_.qSangria.Open();
}

void Tfrel_caixa::DesisteDaSangria() {
    dm_.qSangria.Cancel();
    // A save in doubt given up: told by the handler guard once the server answers.
    sangria_.Solta();
}

void Tfrel_caixa::btnNovoClick() {
    ExecutaComGuarda([this] {
        // If GravaSangria throws, the lines after it are skipped, so the editor stays open with
        // the typed values.
        if (Editando()) {
            GravaSangria();
            EditorSangriaEditavel(false);
            gridSangria->Mostra();
            MostraSangria();
            return;
        }
        // CaixaNaTelaAberto shows its own message when the register is closed.
        if (!dm_.qSangria.Active() || !CaixaNaTelaAberto()) return;
        dm_.qSangria.Append();
        // The open register is the one on screen (one open register at a time).
        dm_.qSangria.FieldByName("CAIXA").SetInteger(CaixaAtual());
        MostraSangria();
        EditorSangriaEditavel(true);
        edtData->setFocus();
    });
}

void Tfrel_caixa::btnExcluirSangriaClick() {
    ExecutaComGuarda([this] {
        TDbDataSet& q = dm_.qSangria;
        if (Editando()) {
            DesisteDaSangria();
            EditorSangriaEditavel(false);
            MostraSangria();
            return;
        }
        if (!q.Active() || !CaixaNaTelaAberto() || q.IsEmpty()) return;
        // Checked before the question, and again with the row locked until
        // the deletion's commit.
        RecusaSangriaAusente(false);
        if (Dialogs().MessageBox("Confirma a exclusão do registro?", "Caixa", DialogButtons::YesNo,
                                 DialogIcon::Question) != DialogResult::Yes)
            return;
        // The row stays locked until the deletion is committed, so no other terminal can remove it
        // in between.
        RecusaSangriaAusente(true);
        q.Delete();
        gridSangria->Mostra();
        MostraSangria();
    });
}

void Tfrel_caixa::RecusaSangriaAusente(bool trava) {
    TDbDataSet& q = dm_.qSangria;
    // Code, type and value are read before the list is refreshed, so the message names the row the
    // user saw.
    const int codigo = q.FieldByName("CODIGO").AsInteger();
    const bool entrada = q.FieldByName("TIPO").AsString() == "E";
    const std::string tipo = entrada ? "A entrada" : "A saída";
    const std::string valor = FormatBR::Moeda(q.FieldByName("VALOR").AsCurrency());
    TDbQuery existe(dm_.Banco, &dm_.transacao);
    existe.SetSQL(std::string("select codigo from sangria where codigo = :codigo") + (trava ? " with lock" : ""));
    existe.ParamByName("codigo").SetInteger(codigo);
    // TravaRegistro returning true means the row is still there, and the caller goes on.
    try {
        // Without the lock, a plain read of whether the row is there.
        if (TravaRegistro(existe)) return;
    } catch (const EPedidoEmUso& e) {
        // A row locked by another terminal is reported with its number and value, and nothing is
        // deleted.
        const std::string deQue = (entrada ? "da entrada" : "da saída") + std::string(" nº ");
        throw Exception(e.Mensagem(deQue + std::to_string(codigo) + " de " + valor, "nada foi excluído."));
    }
    // The transaction's uncommitted work is undone, keeping it open, before the list is read
    // again.
    dm_.transacao.RollbackRetaining();
    q.Refresh();
    gridSangria->Mostra();
    MostraSangria();
    // The reason is raised only after the list and editor are refreshed, so the user sees the
    // current list alongside it.
    throw Exception(tipo + " nº " + std::to_string(codigo) + " de " + valor +
                    " já foi excluída em outro terminal: nada foi excluído. A lista foi atualizada.");
}

void Tfrel_caixa::btnImprimirSangriaClick() {
    ExecutaComGuarda([this] {
        // Printing is ignored while a row is being edited.
        if (Editando()) return;
        // The request has type 8 and waiter 0, and the register number goes in the order column.
        Executa(dm_, "insert into prefechamento(garcon,tipo,pedido) values (0,8,:ncaixa)", {{"ncaixa", CaixaAtual()}});
        TGravacaoDe::Registro("O pedido de impressão das entradas e saídas do caixa " + std::to_string(CaixaAtual()),
                              false, "Peça a impressão de novo.")
            .Descreve(dm_.transacao);
        dm_.transacao.CommitRetaining();
        Mensagem(3, "Impressão solicitada!");
    });
}
