#include "platform/ui/DbBinding.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <memory>

#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/Utf8.h"
#include "platform/ui/DbImagem.h"
#include "platform/ui/DbMascara.h"
#include "platform/ui/Dialogs.h"

namespace {

bool Inteiro(TFieldType t) {
    return t == TFieldType::SmallInt || t == TFieldType::Integer || t == TFieldType::Int64;
}

bool Fracionario(TFieldType t) { return t == TFieldType::Numeric || t == TFieldType::Double; }

// The open list as wide as its longest item, however narrow the closed box,
// so that no choice is cut.
void AlargaListaAberta(QComboBox* lista) {
    QAbstractItemView* v = lista->view();
    int texto = 0;
    for (int i = 0; i < lista->count(); ++i)
        texto = std::max(texto, v->fontMetrics().horizontalAdvance(lista->itemText(i)));
    constexpr int MargensDoItem = 12;
    v->setMinimumWidth(texto + MargensDoItem + v->verticalScrollBar()->sizeHint().width() + 2 * v->frameWidth());
}

// The index of the choice that holds `v` (compared as text; the last when
// several do), -1 for none or for a null value.
int IndiceDe(const std::vector<TDbValue>& valores, const TDbValue& v) {
    if (v.IsNull()) return -1;
    for (size_t i = valores.size(); i-- > 0;)
        if (valores[i].AsString() == v.AsString()) return static_cast<int>(i);
    return -1;
}

// What a list shows for a stored value that none of its items holds: the
// value itself (a code read before another terminal added it, or one no
// longer in the table), kept as stored unless the user picks an item.
QString Desconhecido(const TDbValue& v) { return v.IsNull() ? QString() : QString::fromStdString(v.AsString()); }

// A closed list shows it as the text of no item; set before the item shown
// (Qt picks the first item when that text is cleared with none picked).
void MostraDesconhecido(QComboBox& lista, int achado, const TDbValue& v) {
    lista.setPlaceholderText(achado >= 0 ? QString() : Desconhecido(v));
}

// The places a number edit shows and takes: the member's, never more than a
// decimal column keeps.
int Casas(const TDbFieldDef& def, const TDbBinding::TEdit& opcoes) {
    const int coluna = def.Type == TFieldType::Numeric ? def.Scale : 2;
    if (opcoes.casas < 0) return coluna;
    return def.Type == TFieldType::Numeric ? std::min(opcoes.casas, coluna) : opcoes.casas;
}

QString Texto(const TDbValue& v, const TDbFieldDef& def, const TDbBinding::TEdit& opcoes) {
    if (v.IsNull()) return {};
    if (Inteiro(def.Type) && opcoes.digitos > 0)
        return QString::number(v.AsInt64()).rightJustified(opcoes.digitos, '0');
    if (Fracionario(def.Type)) return QString::fromStdString(FormatBR::Numero(v.AsDouble(), Casas(def, opcoes), false));
    if (def.Type == TFieldType::Date) return QString::fromStdString(FormatBR::Data(v.AsDateTime()));
    if (def.Type == TFieldType::Timestamp) return QString::fromStdString(FormatBR::DataHora(v.AsDateTime()));
    return QString::fromStdString(v.AsString());
}

// The range of an integer column.
std::pair<std::int64_t, std::int64_t> Faixa(TFieldType t) {
    if (t == TFieldType::SmallInt) return {std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()};
    if (t == TFieldType::Integer) return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
}

// The refusal of a typed text: the field named as its form shows it, and
// the rule the text broke.
EConvertError Recusa(const std::string& texto, const std::string& campo, const std::string& regra) {
    return EConvertError("\"" + texto + "\" não é um valor válido para o campo \"" + campo + "\": " + regra + ".");
}

// What a number edit takes, said to the user.
std::string RegraDasCasas(int casas) {
    if (casas == 0) return "informe um número sem casas decimais";
    return "informe um número com no máximo " + std::to_string(casas) + (casas == 1 ? " casa decimal" : " casas decimais");
}

// A whole number for an integer column, read as an integer (never through
// a double); a text that is none, or a number the column cannot hold, is
// refused naming the column's range.
TDbValue ValorInteiro(const std::string& t, const TDbFieldDef& def, const std::string& campo) {
    const auto [minimo, maximo] = Faixa(def.Type);
    std::optional<std::int64_t> n;
    try {
        n = FormatBR::ParaInteiro(t);
    } catch (const EConvertError&) {
    }
    if (!n || *n < minimo || *n > maximo)
        throw Recusa(t, campo, "informe um número inteiro de " + FormatBR::Inteiro(minimo) + " a " + FormatBR::Inteiro(maximo));
    return TDbValue(*n);
}

// The value of a typed text for the field; EConvertError naming the field
// (`campo`, as the form shows it) when the text is no value of its kind.
TDbValue Valor(const QString& texto, const TDbFieldDef& def, const TDbBinding::TEdit& opcoes, const std::string& campo) {
    const std::string t = texto.trimmed().toStdString();
    if (t.empty()) return TDbValue::Null(def.Type, def.Scale);
    if (Inteiro(def.Type)) return ValorInteiro(t, def, campo);
    try {
        // A number keeps the places its edit shows (never more than the
        // column's): more places typed are refused, not rounded away.
        if (Fracionario(def.Type)) return TDbValue(FormatBR::ParaNumero(t, Casas(def, opcoes)));
        if (def.Type == TFieldType::Date) return TDbValue::DateValue(FormatBR::ParaData(t));
        if (def.Type == TFieldType::Timestamp) return TDbValue(FormatBR::ParaData(t));
    } catch (const EConvertError&) {
        throw Recusa(t, campo, Fracionario(def.Type) ? RegraDasCasas(Casas(def, opcoes)) : "informe uma data no formato dd/mm/aaaa");
    }
    // A pasted text may bring control characters: no field keeps them (a
    // text of several lines keeps its line breaks).
    return TDbValue(utf8::SemControles(texto.toStdString(), true));
}

// A field as the user knows it: the name its control is given for the
// user (its accessible name, else the label that names it), else the
// field's own name.
std::string NomeDoCampo(const QWidget* controle, const std::string& campo) {
    if (!controle) return campo;
    QString nome = controle->accessibleName();
    if (nome.isEmpty())
        for (const QLabel* rotulo : controle->window()->findChildren<QLabel*>())
            if (rotulo->buddy() == controle) {
                nome = rotulo->text();
                break;
            }
    if (nome.isEmpty())
        if (const auto* b = qobject_cast<const QAbstractButton*>(controle)) nome = b->text();
    if (nome.isEmpty())
        if (const auto* g = qobject_cast<const QGroupBox*>(controle)) nome = g->title();
    nome = nome.remove('&').trimmed();
    if (nome.endsWith(':')) nome.chop(1);
    return nome.trimmed().isEmpty() ? campo : nome.trimmed().toStdString();
}

} // namespace

TDbBinding::TDbBinding(TDbRecordSet& dados, QObject* parent)
    : QObject(parent), dados_(dados),
      vigia_(dados.AddWatcher([this](TDataChange mudanca, int campo) { Avisado(mudanca, campo); })) {}

TDbBinding::~TDbBinding() {
    dados_.RemoveWatcher(vigia_);
    for (auto& [origem, vigia] : outrasVigias_) origem->RemoveWatcher(vigia);
}

bool TDbBinding::Editando() const {
    return dados_.State() == TDataSetState::Edit || dados_.State() == TDataSetState::Insert;
}

const TDbValue& TDbBinding::Valor(const std::string& campo) const {
    static const TDbValue nulo;
    if (!dados_.Active()) return nulo;
    int i = dados_.FieldDefs().IndexOf(campo);
    return i < 0 ? nulo : dados_.CurrentValue(i);
}

void TDbBinding::Escreve(const std::string& campo, const TDbValue& valor) {
    if (!Editando()) return;
    escrevendo_ = campo;
    try {
        dados_.FieldByName(campo).SetValue(valor);
    } catch (...) {
        escrevendo_.clear();
        throw;
    }
    escrevendo_.clear();
}

void TDbBinding::EscreveDoControle(const std::string& campo, const std::function<TDbValue()>& valor) {
    try {
        Escreve(campo, valor());
    } catch (const std::exception& e) {
        Dialogs().ShowTyped(MessageType::Error, e.what());
        Mostra();
    }
}

void TDbBinding::Liga(TLigacao ligacao) {
    ligacoes_.push_back(std::move(ligacao));
    TLigacao& l = ligacoes_.back();
    l.mostra();
    l.habilita(Editando() && !l.somenteLeitura);
}

void TDbBinding::Avisado(TDataChange mudanca, int campo) {
    switch (mudanca) {
    case TDataChange::UpdateRecord:
        Grava();
        break;
    case TDataChange::Field: {
        const std::string nome = TDbFieldDefs::Upper(dados_.FieldDefs()[campo].Name);
        for (TLigacao& l : ligacoes_)
            if (TDbFieldDefs::Upper(l.campo) == nome && l.campo != escrevendo_) l.mostra();
        break;
    }
    case TDataChange::Data:
    case TDataChange::State:
        Mostra();
        Habilita();
        break;
    }
}

std::vector<std::pair<std::string, std::string>> TDbBinding::Significados(const std::string& campo) const {
    for (const TLigacao& l : ligacoes_)
        if (l.significados && TDbFieldDefs::Upper(l.campo) == TDbFieldDefs::Upper(campo)) return l.significados();
    return {};
}

std::vector<std::string> TDbBinding::CamposEditaveis() const {
    std::vector<std::string> campos;
    for (const TLigacao& l : ligacoes_)
        if (!l.somenteLeitura && std::find(campos.begin(), campos.end(), l.campo) == campos.end())
            campos.push_back(l.campo);
    return campos;
}

std::string TDbBinding::Rotulo(const std::string& campo) const {
    for (const TLigacao& l : ligacoes_)
        if (l.controle && TDbFieldDefs::Upper(l.campo) == TDbFieldDefs::Upper(campo)) return NomeDoCampo(l.controle, "");
    return {};
}

void TDbBinding::Mostra() {
    for (TLigacao& l : ligacoes_) l.mostra();
}

void TDbBinding::Grava() {
    if (!Editando()) return;
    for (TLigacao& l : ligacoes_)
        if (l.grava && !l.somenteLeitura) l.grava();
}

void TDbBinding::SomenteLeitura(QWidget* controle) {
    for (TLigacao& l : ligacoes_)
        if (l.controle == controle) {
            l.somenteLeitura = true;
            l.habilita(false);
        }
}

void TDbBinding::Habilita() {
    const bool editando = Editando();
    for (TLigacao& l : ligacoes_) l.habilita(editando && !l.somenteLeitura);
}

void TDbBinding::Edit(QLineEdit* edit, const std::string& campo, TEdit opcoes) {
    QPointer<QLineEdit> e(edit);
    auto mascara = std::make_shared<TDbMascara>(TDbMascara::Traduz(opcoes.mascara));
    if (!mascara->inputMask.isEmpty()) edit->setInputMask(mascara->inputMask);
    mascaras_.push_back({e, campo, mascara});
    edit->installEventFilter(this);
    if (opcoes.senha) edit->setEchoMode(QLineEdit::Password);
    // With a mask the blanks count (displayText); without, the text itself
    // (a password's displayText is only dots).
    auto digitado = [e, mascara] {
        return mascara->inputMask.isEmpty() ? e->text() : mascara->ParaGravar(e->displayText());
    };
    auto definicao = [this, campo]() -> const TDbFieldDef* {
        int i = dados_.FieldDefs().IndexOf(campo);
        return i < 0 ? nullptr : &dados_.FieldDefs()[i];
    };
    if (opcoes.maiusculas && mascara->inputMask.isEmpty()) {
        connect(edit, &QLineEdit::textEdited, this, [e](const QString& t) {
            const QString maiusculo = t.toUpper();
            if (maiusculo == t) return;
            const int cursor = e->cursorPosition();
            e->setText(maiusculo);
            e->setCursorPosition(cursor);
        });
    }
    // A valid value reaches its field while it is typed; a half-typed one waits for the post.
    connect(edit, &QLineEdit::textEdited, this, [this, campo, digitado, definicao, opcoes] {
        const TDbFieldDef* def = definicao();
        if (!def || !Editando() || (opcoes.senha && digitado().isEmpty())) return;
        try {
            Escreve(campo, ::Valor(digitado(), *def, opcoes, campo));
        } catch (const std::exception&) {
        }
    });
    // What the edit was last given: an edit that still holds it, over a field
    // that still reads the same, was not touched, and its field keeps its
    // value as stored (a number of more places than the edit shows, a text
    // longer than the edit takes).
    struct TMostrado {
        QString edit;   // the edit's text
        QString campo;  // the field's value as text
    };
    auto mostrado = std::make_shared<TMostrado>();
    auto intocado = [this, e, campo, opcoes, mostrado](const TDbFieldDef& def) {
        return e->text() == mostrado->edit && Texto(Valor(campo), def, opcoes) == mostrado->campo;
    };
    TLigacao l;
    l.campo = campo;
    l.controle = edit;
    l.somenteLeitura = opcoes.somenteLeitura;
    l.mostra = [this, e, campo, opcoes, definicao, mostrado] {
        if (!e) return;
        const TDbFieldDef* def = definicao();
        // The field's size, unless the member set a shorter limit.
        if (def && (def->Type == TFieldType::String || def->Type == TFieldType::FixedChar) && def->Size > 0 && e->inputMask().isEmpty() &&
            e->maxLength() == 32767 /* Qt's default */)
            e->setMaxLength(def->Size);
        if (opcoes.senha || !def)
            e->clear();
        else
            e->setText(Texto(Valor(campo), *def, opcoes));
        e->setCursorPosition(0);
        *mostrado = {e->text(), def ? Texto(Valor(campo), *def, opcoes) : QString()};
    };
    l.grava = [this, e, campo, opcoes, digitado, definicao, intocado] {
        const TDbFieldDef* def = definicao();
        if (!e || !def || intocado(*def) || (opcoes.senha && digitado().isEmpty())) return;
        Escreve(campo, ::Valor(digitado(), *def, opcoes, NomeDoCampo(e, campo)));
    };
    // An empty password keeps the stored one: said on a record that has
    // one, never on a new record.
    l.habilita = [this, e, senha = opcoes.senha](bool editavel) {
        if (!e) return;
        e->setReadOnly(!editavel);
        if (senha)
            e->setPlaceholderText(dados_.State() == TDataSetState::Insert ? QString() : "(mantém a senha atual)");
    };
    Liga(std::move(l));
}

bool TDbBinding::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::MouseButtonRelease || evento->type() == QEvent::FocusIn) {
        for (TMascaraEdit& m : mascaras_)
            if (m.edit == objeto && !m.mascara->inputMask.isEmpty() &&
                m.mascara->ParaGravar(m.edit->displayText()).isEmpty() && !m.edit->hasSelectedText())
                m.edit->setCursorPosition(0);
    }
    return QObject::eventFilter(objeto, evento);
}

void TDbBinding::Mascara(QLineEdit* edit, const std::string& mascara) {
    for (TMascaraEdit& m : mascaras_) {
        if (m.edit != edit) continue;
        *m.mascara = TDbMascara::Traduz(mascara);
        if (edit->inputMask() != m.mascara->inputMask) edit->setInputMask(m.mascara->inputMask);
        for (TLigacao& l : ligacoes_)
            if (l.campo == m.campo) l.mostra();
        return;
    }
}

void TDbBinding::Numero(QSpinBox* spin, const std::string& campo) {
    // The range the box was given is the field's rule. The box itself takes
    // any number of up to six digits typed, so that a number past the rule
    // is told by the field's label when the record is saved instead of being
    // cut to fit while it is typed (200 kept as 20); a step (arrows, keys,
    // wheel) stops at the rule's bounds.
    const std::pair<int, int> faixa(spin->minimum(), spin->maximum());
    constexpr int digitavel = 999999;
    spin->setRange(std::min(faixa.first, -digitavel), std::max(faixa.second, digitavel));
    // The number the user typed last (a change of the text by a key, a
    // paste); any other change of the value is a step.
    auto digitado = std::make_shared<std::optional<int>>();
    // The value shown before the last change, where a step starts from.
    auto anterior = std::make_shared<int>(spin->value());
    QPointer<QSpinBox> s(spin);
    if (auto* texto = spin->findChild<QLineEdit*>())
        connect(texto, &QLineEdit::textEdited, this, [s, digitado](const QString&) {
            if (!s) return;
            bool ok = false;
            const int n = s->cleanText().toInt(&ok);
            *digitado = ok ? std::optional<int>(n) : std::nullopt;
        });
    // Within the rule, or the record's stored value as it is.
    auto aceito = [this, campo, faixa](int valor) {
        const std::optional<int> guardado = Guardado(campo);
        return (valor >= faixa.first && valor <= faixa.second) || valor == guardado;
    };
    connect(spin, &QSpinBox::valueChanged, this, [this, s, campo, faixa, digitado, anterior, aceito](int valor) {
        if (!s || !s->isEnabled()) return;
        if (!aceito(valor) && *digitado != valor) {
            // A step past a bound stops there; from a stored value beyond
            // the rule, a step towards it lands on its nearest bound.
            const int dentro = std::clamp(valor, faixa.first, faixa.second);
            const int parada = valor > *anterior ? std::max(*anterior, dentro) : std::min(*anterior, dentro);
            s->setValue(parada);
            return;
        }
        *anterior = valor;
        EscreveDoControle(campo, [valor] { return TDbValue(valor); });
    });
    TLigacao l;
    l.campo = campo;
    l.controle = spin;
    l.mostra = [this, s, campo, faixa, digitado, anterior] {
        if (!s) return;
        const QSignalBlocker bloqueio(s);
        const TDbValue& v = Valor(campo);
        const int valor = v.IsNull() ? faixa.first : v.AsInteger();
        digitado->reset();
        if (valor < s->minimum() || valor > s->maximum())
            s->setRange(std::min(s->minimum(), valor), std::max(s->maximum(), valor));
        s->setValue(valor);
        *anterior = valor;
    };
    l.grava = [s, campo, faixa, aceito] {
        if (!s || aceito(s->value())) return;
        throw EConvertError("O campo \"" + NomeDoCampo(s, campo) + "\" deve estar entre " +
                            FormatBR::Inteiro(faixa.first) + " e " + FormatBR::Inteiro(faixa.second) + ".");
    };
    l.habilita = [s](bool editavel) {
        if (s) s->setEnabled(editavel);
    };
    Liga(std::move(l));
}

std::optional<int> TDbBinding::Guardado(const std::string& campo) const {
    if (!dados_.Active() || dados_.State() == TDataSetState::Insert || dados_.RecNo() < 1) return std::nullopt;
    const int i = dados_.FieldDefs().IndexOf(campo);
    if (i < 0) return std::nullopt;
    const TDbValue& v = dados_.RowAt(dados_.RecNo() - 1)[i];
    return v.IsNull() ? std::nullopt : std::optional<int>(v.AsInteger());
}

void TDbBinding::Marca(QCheckBox* marca, const std::string& campo, std::string marcado, std::string desmarcado) {
    QPointer<QCheckBox> m(marca);
    connect(marca, &QCheckBox::clicked, this, [this, campo, marcado, desmarcado](bool ligado) {
        EscreveDoControle(campo, [=] { return TDbValue(ligado ? marcado : desmarcado); });
    });
    TLigacao l;
    l.campo = campo;
    l.controle = marca;
    l.mostra = [this, m, campo, marcado] {
        if (m) m->setChecked(!Valor(campo).IsNull() && Valor(campo).AsString() == marcado);
    };
    l.habilita = [m](bool editavel) {
        if (m) m->setEnabled(editavel);
    };
    l.significados = [marcado, desmarcado] {
        return std::vector<std::pair<std::string, std::string>>{{marcado, "Sim"}, {desmarcado, "Não"}};
    };
    Liga(std::move(l));
}

void TDbBinding::Opcoes(QButtonGroup* grupo, const std::string& campo, std::vector<TDbValue> valores) {
    QPointer<QButtonGroup> g(grupo);
    connect(grupo, &QButtonGroup::idClicked, this, [this, campo, valores](int id) {
        if (id >= 0 && id < static_cast<int>(valores.size())) EscreveDoControle(campo, [&] { return valores[id]; });
    });
    TLigacao l;
    l.campo = campo;
    // The options are known by the box that holds them.
    if (!grupo->buttons().isEmpty()) l.controle = grupo->buttons().front()->parentWidget();
    l.mostra = [this, g, campo, valores] {
        if (!g) return;
        const int escolhido = IndiceDe(valores, Valor(campo));
        // Exclusive groups cannot show "none" while one stays checked.
        g->setExclusive(false);
        for (QAbstractButton* b : g->buttons()) b->setChecked(g->id(b) == escolhido);
        g->setExclusive(true);
    };
    l.habilita = [g](bool editavel) {
        if (g)
            for (QAbstractButton* b : g->buttons()) b->setEnabled(editavel);
    };
    l.significados = [g, valores] {
        std::vector<std::pair<std::string, std::string>> s;
        if (!g) return s;
        for (QAbstractButton* b : g->buttons())
            if (const int id = g->id(b); id >= 0 && id < static_cast<int>(valores.size()))
                s.emplace_back(valores[id].AsString(), b->text().remove('&').trimmed().toStdString());
        return s;
    };
    Liga(std::move(l));
}

void TDbBinding::Lista(QComboBox* lista, const std::string& campo,
                       std::vector<std::pair<std::string, TDbValue>> itens) {
    QPointer<QComboBox> c(lista);
    auto valores = std::make_shared<std::vector<TDbValue>>();
    {
        const QSignalBlocker bloqueio(lista);
        lista->clear();
        for (auto& [texto, valor] : itens) {
            lista->addItem(QString::fromStdString(texto));
            valores->push_back(valor);
        }
        AlargaListaAberta(lista);
    }
    // What the combo holds: the value of the item shown, or the free text typed.
    auto escolhido = [c, valores]() -> TDbValue {
        const int i = c->currentIndex();
        if (c->isEditable()) {
            const QString t = c->currentText().trimmed();
            if (i >= 0 && c->itemText(i) == c->currentText()) return (*valores)[i];
            return t.isEmpty() ? TDbValue() : TDbValue(utf8::SemControles(t.toStdString(), true));
        }
        return i >= 0 ? (*valores)[i] : TDbValue();
    };
    connect(lista, &QComboBox::activated, this, [this, campo, escolhido] { EscreveDoControle(campo, escolhido); });
    if (lista->isEditable())
        connect(lista, &QComboBox::editTextChanged, this, [this, c, campo, escolhido] {
            if (c && c->isEnabled()) EscreveDoControle(campo, escolhido);
        });
    TLigacao l;
    l.campo = campo;
    l.controle = lista;
    l.mostra = [this, c, campo, valores] {
        if (!c) return;
        const TDbValue& v = Valor(campo);
        const QSignalBlocker bloqueio(c);
        const int achado = IndiceDe(*valores, v);
        if (!c->isEditable()) MostraDesconhecido(*c, achado, v);
        c->setCurrentIndex(achado);
        if (c->isEditable()) c->setEditText(achado >= 0 ? c->itemText(achado) : Desconhecido(v));
    };
    if (!lista->isEditable()) {
        std::vector<std::pair<std::string, std::string>> significados;
        for (const auto& [texto, valor] : itens)
            if (!valor.IsNull()) significados.emplace_back(valor.AsString(), texto);
        l.significados = [significados] { return significados; };
    }
    l.habilita = [c](bool editavel) {
        if (c) c->setEnabled(editavel);
    };
    Liga(std::move(l));
}

void TDbBinding::Lookup(QComboBox* lista, const std::string& campo, TDbRecordSet& origem, const std::string& chave,
                        const std::string& mostrado) {
    QPointer<QComboBox> c(lista);
    auto chaves = std::make_shared<std::vector<TDbValue>>();
    // The items: the rows of the other record set as it is now.
    auto carrega = [c, chaves, &origem, chave, mostrado] {
        if (!c) return;
        const QSignalBlocker bloqueio(c);
        c->clear();
        chaves->clear();
        if (!origem.Active()) return;
        const int k = origem.FieldDefs().IndexOf(chave);
        const int m = origem.FieldDefs().IndexOf(mostrado);
        if (k < 0 || m < 0) return;
        for (int i = 0; i < origem.RecordCount(); ++i) {
            const TDbValue* linha = origem.RowAt(i);
            c->addItem(QString::fromStdString(linha[m].IsNull() ? "" : linha[m].AsString()));
            chaves->push_back(linha[k]);
        }
        AlargaListaAberta(c);
    };
    TLigacao l;
    l.campo = campo;
    l.controle = lista;
    l.mostra = [this, c, campo, chaves] {
        if (!c) return;
        const int achado = IndiceDe(*chaves, Valor(campo));
        const QSignalBlocker bloqueio(c);
        MostraDesconhecido(*c, achado, Valor(campo));
        c->setCurrentIndex(achado);
    };
    l.habilita = [c](bool editavel) {
        if (c) c->setEnabled(editavel);
    };
    l.significados = [c, chaves] {
        std::vector<std::pair<std::string, std::string>> s;
        if (!c) return s;
        for (size_t i = 0; i < chaves->size(); ++i)
            if (!(*chaves)[i].IsNull()) s.emplace_back((*chaves)[i].AsString(), c->itemText(static_cast<int>(i)).toStdString());
        return s;
    };
    connect(lista, &QComboBox::activated, this, [this, chaves, campo](int i) {
        if (i >= 0 && i < static_cast<int>(chaves->size()))
            EscreveDoControle(campo, [&] { return (*chaves)[i]; });
    });
    carrega();
    auto mostra = l.mostra;
    outrasVigias_.emplace_back(&origem, origem.AddWatcher([carrega, mostra](TDataChange m, int) {
        if (m != TDataChange::Data) return;
        carrega();
        mostra();
    }));
    Liga(std::move(l));
}

void TDbBinding::Imagem(TDbImagem* imagem, const std::string& campo) {
    QPointer<TDbImagem> im(imagem);
    connect(imagem, &TDbImagem::Alterada, this, [this, im, campo] {
        if (!im) return;
        const QByteArray& b = im->Bytes();
        EscreveDoControle(campo, [&] { return b.isEmpty() ? TDbValue() : TDbValue::BlobValue(b.toStdString(), false); });
    });
    TLigacao l;
    l.campo = campo;
    l.controle = imagem;
    l.mostra = [this, im, campo] {
        if (!im) return;
        const TDbValue& v = Valor(campo);
        im->Mostra(v.IsNull() ? QByteArray() : QByteArray::fromStdString(v.AsBlob()));
    };
    l.habilita = [im](bool editavel) {
        if (im) im->setEnabled(editavel);
    };
    Liga(std::move(l));
}
