#include "pos/rest/uScriptPedido.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <limits>
#include <optional>

#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "platform/db/DbFieldDefs.h"
#include "platform/db/SqlScanner.h"

namespace {

// The columns of pedidotemp the app supplies, the only names a script may
// use: the database fills the others (code, date, time, unit price, total,
// register, finishing, cancellation mark, discount).
const char* const ColunasDoApp[] = {
    "CLIENTE", "GARCON", "PRODUTO", "QUANTIDADE", "MESA", "PESSOAS", "OBS", "ACRESCIMO",
};

// The smallest quantity the column keeps (three decimals) is 0.001.
constexpr int CasasDaQuantidade = 3;
constexpr int CasasDoAcrescimo = 2;
// Digits the quantity and the addition keep, decimals included
// (NUMERIC(15,3) and NUMERIC(15,2)).
constexpr int DigitosDosValores = 15;
// The longest observation the column keeps, in characters.
constexpr size_t MaiorObs = 255;

// The most lines an order may have: far more than a table orders at once,
// and a bound on what a script costs to read and store.
constexpr size_t MaiorPedido = 5000;

// The largest number of digits an int64 always holds.
constexpr size_t MaxDigitos = 18;

// The longest piece of a statement worth reading: a name or a number longer
// than that names no column and fits none, and a text longer than the
// longest text the table keeps (obs, 255 characters of up to 4 bytes, and its
// quotes) cannot be stored. Such a piece is never copied: as a value it
// refuses the order naming its field, elsewhere the statement.
constexpr size_t MaiorNome = 64;
constexpr size_t MaiorTexto = 4 * MaiorObs + 2;

class ERecusa : public Exception {
public:
    explicit ERecusa(const char* motivo = "não é um INSERT INTO pedidotemp de valores literais") : Exception(motivo) {}
};

// A literal longer than any column keeps; the statement names its field.
class ELiteralGrande : public Exception {
public:
    ELiteralGrande() : Exception("longo demais") {}
};

// A number written with an exponent ("1e3"), which the app never writes: the
// statement names its field.
class ELiteralComExpoente : public Exception {
public:
    ELiteralComExpoente() : Exception("com expoente") {}
};

struct TToken {
    enum class TTipo { Palavra, Numero, Texto, Nome, Simbolo };
    TTipo Tipo;
    std::string Texto;  // a word in upper case; a text or name without its quotes
    bool Grande = false;  // a text too long to keep (not copied), or a number of too many digits
    bool ComExpoente = false;  // a number written as "1e3" (not kept)
};

// Inside of a quoted piece, with the doubled quote made single.
std::string SemAspas(std::string_view peca, char aspa) {
    if (peca.size() < 2 || peca.front() != aspa || peca.back() != aspa) throw ERecusa();
    std::string texto;
    for (size_t i = 1; i + 1 < peca.size(); ++i) {
        texto += peca[i];
        if (peca[i] == aspa) ++i;  // the second of a doubled quote
    }
    return texto;
}

size_t FimEnquanto(std::string_view sql, size_t i, bool (*aceita)(char)) {
    while (i < sql.size() && aceita(sql[i])) ++i;
    return i;
}

bool Digito(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The tokens of the script one at a time, blanks and comments left out: the
// script is judged as it is read, so a script refused by its first tokens
// costs no more than them, however long it is, and one token is kept at a
// time.
class TTokens {
public:
    explicit TTokens(std::string_view sql) : sql_(sql), scanner_(sql) { Avanca(); }

    // The token at hand; nullptr at the end of the script.
    const TToken* Atual() const { return atual_ ? &*atual_ : nullptr; }
    // Takes the token at hand and moves on; raises at the end of the script.
    TToken Toma() {
        if (!atual_) throw ERecusa();
        TToken t = std::move(*atual_);
        Avanca();
        return t;
    }

private:
    void Avanca() {
        atual_.reset();
        TSqlScanner::TPiece peca;
        while (!atual_ && scanner_.Next(peca)) Le(peca);
    }

    void Le(const TSqlScanner::TPiece& peca) {
        const std::string_view texto = sql_.substr(peca.Begin, peca.End - peca.Begin);
        switch (peca.Kind) {
        case TSqlScanner::TKind::Comment: return;
        case TSqlScanner::TKind::Literal:
            if (texto.size() > MaiorTexto) atual_ = TToken{TToken::TTipo::Texto, {}, true};
            else atual_ = TToken{TToken::TTipo::Texto, SemAspas(texto, '\'')};
            return;
        case TSqlScanner::TKind::QuotedIdentifier:
            if (texto.size() > MaiorNome) throw ERecusa();
            atual_ = TToken{TToken::TTipo::Nome, SemAspas(texto, '"')};
            return;
        case TSqlScanner::TKind::Code: LeCodigo(peca.Begin); return;
        }
    }

    // The code at `inicio` as a token (or nothing for a blank); moves the
    // scanner past a word or a number.
    void LeCodigo(size_t inicio) {
        const char c = sql_[inicio];
        if (std::isspace(static_cast<unsigned char>(c))) return;
        if (TSqlScanner::IsIdentifierStart(c)) {
            const size_t fim = FimEnquanto(sql_, inicio, TSqlScanner::IsIdentifierChar);
            if (fim - inicio > MaiorNome) throw ERecusa();
            atual_ = TToken{TToken::TTipo::Palavra, TDbFieldDefs::Upper(std::string(sql_.substr(inicio, fim - inicio)))};
            scanner_.Skip(fim);
            return;
        }
        if (Digito(c) || (c == '.' && inicio + 1 < sql_.size() && Digito(sql_[inicio + 1]))) {
            size_t fim = FimEnquanto(sql_, inicio, Digito);
            if (fim < sql_.size() && sql_[fim] == '.') fim = FimEnquanto(sql_, fim + 1, Digito);
            const size_t expoente = FimDoExpoente(fim);
            if (expoente != fim) {
                atual_ = TToken{TToken::TTipo::Numero, {}, false, true};
                scanner_.Skip(expoente);
                return;
            }
            if (fim < sql_.size() && (TSqlScanner::IsIdentifierChar(sql_[fim]) || sql_[fim] == '.')) throw ERecusa();
            if (fim - inicio > MaiorNome) atual_ = TToken{TToken::TTipo::Numero, {}, true};
            else atual_ = TToken{TToken::TTipo::Numero, std::string(sql_.substr(inicio, fim - inicio))};
            scanner_.Skip(fim);
            return;
        }
        atual_ = TToken{TToken::TTipo::Simbolo, std::string(1, c)};
    }

    // The end of an exponent ("e3", "E-2") written at `i` right after a
    // number's digits; `i` when none is.
    size_t FimDoExpoente(size_t i) const {
        if (i >= sql_.size() || (sql_[i] != 'e' && sql_[i] != 'E')) return i;
        size_t digitos = i + 1;
        if (digitos < sql_.size() && (sql_[digitos] == '+' || sql_[digitos] == '-')) ++digitos;
        const size_t fim = FimEnquanto(sql_, digitos, Digito);
        if (fim == digitos || (fim < sql_.size() && (TSqlScanner::IsIdentifierChar(sql_[fim]) || sql_[fim] == '.')))
            return i;
        return fim;
    }

    std::string_view sql_;
    TSqlScanner scanner_;
    std::optional<TToken> atual_;
};

// Whether the database (Windows-1252) keeps the text as it is.
bool CabeNoBanco(const std::string& texto) {
    if (std::all_of(texto.begin(), texto.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return true;
    try {
        utf8::ToWin1252(texto);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// "12", "-0.50", ".5" as an exact integer or scaled number.
TDbValue Numero(const std::string& texto, bool negativo) {
    std::string digitos;
    int escala = 0;
    bool depoisDoPonto = false;
    for (char c : texto) {
        if (c == '.') {
            depoisDoPonto = true;
            continue;
        }
        digitos += c;
        if (depoisDoPonto) ++escala;
    }
    if (digitos.size() > MaxDigitos) throw ELiteralGrande();
    std::int64_t n = 0;
    std::from_chars(digitos.data(), digitos.data() + digitos.size(), n);
    if (negativo) n = -n;
    return escala == 0 ? TDbValue(n) : TDbValue::Scaled(n, escala);
}

// Reads the script's tokens against the one accepted form.
class TLeitor {
public:
    explicit TLeitor(std::string_view script) : tokens_(script) {}

    void Palavra(const char* palavra) {
        const TToken t = Proximo();
        if (t.Tipo != TToken::TTipo::Palavra || t.Texto != palavra) throw ERecusa();
    }
    void Simbolo(char simbolo) {
        if (!TalvezSimbolo(simbolo)) throw ERecusa();
    }
    bool ESimbolo(char simbolo) const {
        const TToken* t = tokens_.Atual();
        return t != nullptr && t->Tipo == TToken::TTipo::Simbolo && t->Texto[0] == simbolo;
    }
    bool TalvezSimbolo(char simbolo) {
        if (!ESimbolo(simbolo)) return false;
        tokens_.Toma();
        return true;
    }
    // A plain name in any case, or a quoted one spelled in upper case.
    std::string Nome() {
        TToken t = Proximo();
        if (t.Tipo != TToken::TTipo::Palavra && t.Tipo != TToken::TTipo::Nome) throw ERecusa();
        return std::move(t.Texto);
    }
    TDbValue Literal() {
        bool negativo = TalvezSimbolo('-');
        bool comSinal = negativo || TalvezSimbolo('+');
        const TToken t = Proximo();
        if (t.Grande) throw ELiteralGrande();
        if (t.ComExpoente) throw ELiteralComExpoente();
        if (t.Tipo == TToken::TTipo::Numero) return Numero(t.Texto, negativo);
        if (comSinal) throw ERecusa();
        if (t.Tipo == TToken::TTipo::Texto) return TDbValue(t.Texto);
        if (t.Tipo == TToken::TTipo::Palavra && t.Texto == "NULL") return TDbValue();
        throw ERecusa();
    }
    bool Fim() const { return tokens_.Atual() == nullptr; }

private:
    TToken Proximo() { return tokens_.Toma(); }

    TTokens tokens_;
};

std::string ColunaDoApp(const std::string& nome) {
    for (const char* coluna : ColunasDoApp)
        if (nome == coluna) return coluna;
    throw ERecusa("nomeia uma coluna que o aplicativo não informa");
}

bool Numerico(const TDbValue& v) { return v.Type() == TFieldType::Int64 || v.Type() == TFieldType::Numeric; }

std::int64_t PotenciaDe10(int expoente) {
    std::int64_t p = 1;
    for (int i = 0; i < expoente; ++i) p *= 10;
    return p;
}

// A quantity above zero and an addition not below zero; both written as
// numbers, since a text would be turned into a number by the database past
// this check. A quantity above zero but below what the column keeps (0.0001)
// is left to the check of the field's decimals, which names it. Null leaves
// the database's default (one unit, no addition).
void ConfereValor(const std::string& coluna, const TDbValue& valor) {
    if (valor.IsNull()) return;
    if (coluna == "QUANTIDADE" && !(Numerico(valor) && valor.RawInt() > 0))
        throw ERecusa("tem uma quantidade que não é um número acima de zero");
    if (coluna == "ACRESCIMO" && !(Numerico(valor) && valor.RawInt() >= 0))
        throw ERecusa("tem um acréscimo que não é um número positivo ou zero");
}

// The decimals the column keeps, for the columns of numbers with decimals.
std::optional<int> CasasDaColuna(const std::string& coluna) {
    if (coluna == "QUANTIDADE") return CasasDaQuantidade;
    if (coluna == "ACRESCIMO") return CasasDoAcrescimo;
    return std::nullopt;
}

// The columns of codes and counts: whole numbers.
bool ColunaInteira(const std::string& coluna) { return coluna != "OBS" && !CasasDaColuna(coluna); }

// Why a value is beyond what its column keeps, as the waiter reads it.
std::string ForaDaFaixa(const std::string& coluna) {
    if (coluna == "OBS") return "tem mais de " + std::to_string(MaiorObs) + " caracteres";
    if (coluna == "QUANTIDADE") return "passa do maior valor aceito (999.999.999.999,999)";
    if (coluna == "ACRESCIMO") return "passa do maior valor aceito (9.999.999.999.999,99)";
    return "está fora da faixa aceita (de -2147483648 a 2147483647)";
}

// Whether a whole number fits the integer column.
bool CabeNoInteiro(const TDbValue& inteiro) {
    return inteiro.AsInt64() >= std::numeric_limits<std::int32_t>::min() &&
           inteiro.AsInt64() <= std::numeric_limits<std::int32_t>::max();
}

// Whether a number with no more decimals than `casas` fits its column's digits.
bool CabeNosDigitos(const TDbValue& valor, int casas) {
    if (!Numerico(valor)) return true;  // not a number: refused for that
    const std::int64_t parteInteira = valor.Type() == TFieldType::Numeric
                                          ? valor.RawInt() / PotenciaDe10(valor.Scale())
                                          : valor.RawInt();
    return parteInteira > -PotenciaDe10(DigitosDosValores - casas) &&
           parteInteira < PotenciaDe10(DigitosDosValores - casas);
}

// A whole number written as a number ("5", "5.00") or as a text ("'5'"),
// as an integer; nothing for any other value (a fraction, a word).
std::optional<TDbValue> Inteiro(const TDbValue& valor) {
    if (valor.Type() == TFieldType::Int64) return valor;
    if (valor.Type() == TFieldType::Numeric) {
        const std::int64_t unidade = PotenciaDe10(valor.Scale());
        if (valor.RawInt() % unidade != 0) return std::nullopt;
        return TDbValue(valor.RawInt() / unidade);
    }
    if (valor.Type() != TFieldType::String) return std::nullopt;
    const std::string texto = valor.AsString();
    const size_t inicio = !texto.empty() && (texto[0] == '-' || texto[0] == '+') ? 1 : 0;
    if (texto.size() == inicio || texto.size() - inicio > MaxDigitos ||
        !std::all_of(texto.begin() + static_cast<std::ptrdiff_t>(inicio), texto.end(), Digito))
        return std::nullopt;
    return Numero(texto.substr(inicio), texto[0] == '-');
}

// Whether the number has no more decimals than `casas` (trailing zeros
// aside): the column keeps it as it was written.
bool CabeNasCasas(const TDbValue& valor, int casas) {
    return valor.Type() != TFieldType::Numeric || valor.Scale() <= casas ||
           valor.RawInt() % PotenciaDe10(valor.Scale() - casas) == 0;
}

std::string Minusculas(std::string texto) {
    std::transform(texto.begin(), texto.end(), texto.begin(), [](char c) { return std::tolower(c); });
    return texto;
}

[[noreturn]] void RecusaCampo(const std::string& coluna, size_t linha, const std::string& motivo) {
    throw ECampoPedido("o campo " + Minusculas(coluna) + " da linha " + std::to_string(linha) + " " + motivo);
}

// Codes and counts made whole numbers, numbers with decimals kept as they
// were written and texts the database keeps, or ECampoPedido naming the
// field and the line.
void ConfereCampos(TInsercaoPedido& insercao, size_t linha) {
    for (size_t i = 0; i < insercao.Colunas.size(); ++i) {
        TDbValue& valor = insercao.Valores[i];
        if (valor.IsNull()) continue;
        const std::string& coluna = insercao.Colunas[i];
        if (ColunaInteira(coluna)) {
            const auto inteiro = Inteiro(valor);
            if (!inteiro) RecusaCampo(coluna, linha, "não é um número inteiro");
            if (!CabeNoInteiro(*inteiro)) RecusaCampo(coluna, linha, ForaDaFaixa(coluna));
            valor = *inteiro;
        } else if (const auto casas = CasasDaColuna(coluna); casas && !CabeNasCasas(valor, *casas)) {
            RecusaCampo(coluna, linha, "tem mais de " + std::to_string(*casas) + " casas decimais");
        } else if (casas && !CabeNosDigitos(valor, *casas)) {
            RecusaCampo(coluna, linha, ForaDaFaixa(coluna));
        } else if (valor.Type() == TFieldType::String) {
            // Only a text kept as a text loses its control characters: a
            // code with one inside is not read as another code.
            valor = TDbValue(utf8::SemControles(valor.AsBlob()));
            if (!CabeNoBanco(valor.AsBlob()))
                RecusaCampo(coluna, linha, "tem um caractere que o sistema não aceita (emoji ou símbolo)");
            else if (utf8::Length(valor.AsBlob()) > MaiorObs)
                RecusaCampo(coluna, linha, ForaDaFaixa(coluna));
        }
    }
}

// The next statement of the script, read up to its end (a ";" or the end of
// the script).
TInsercaoPedido Analisa(TLeitor& leitor, size_t linha) {
    leitor.Palavra("INSERT");
    leitor.Palavra("INTO");
    if (leitor.Nome() != "PEDIDOTEMP") throw ERecusa();
    TInsercaoPedido insercao;
    leitor.Simbolo('(');
    do {
        std::string coluna = ColunaDoApp(leitor.Nome());
        if (std::find(insercao.Colunas.begin(), insercao.Colunas.end(), coluna) != insercao.Colunas.end())
            throw ERecusa();
        insercao.Colunas.push_back(coluna);
    } while (leitor.TalvezSimbolo(','));
    leitor.Simbolo(')');
    leitor.Palavra("VALUES");
    leitor.Simbolo('(');
    do {
        if (insercao.Valores.size() == insercao.Colunas.size()) throw ERecusa();
        try {
            insercao.Valores.push_back(leitor.Literal());
        } catch (const ELiteralGrande&) {
            RecusaCampo(insercao.Colunas[insercao.Valores.size()], linha, ForaDaFaixa(insercao.Colunas[insercao.Valores.size()]));
        } catch (const ELiteralComExpoente&) {
            RecusaCampo(insercao.Colunas[insercao.Valores.size()], linha,
                        "tem um número com expoente (como 1e3); escreva-o por extenso");
        }
    } while (leitor.TalvezSimbolo(','));
    leitor.Simbolo(')');
    // The statement ends here: at the end of the script or at a ";".
    if ((!leitor.Fim() && !leitor.ESimbolo(';')) || insercao.Valores.size() != insercao.Colunas.size())
        throw ERecusa();
    for (size_t i = 0; i < insercao.Colunas.size(); ++i) ConfereValor(insercao.Colunas[i], insercao.Valores[i]);
    return insercao;
}

} // namespace

TScriptPedido::TScriptPedido(std::string_view script) {
    try {
        TLeitor leitor(script);
        for (;;) {
            if (leitor.TalvezSimbolo(';')) continue;  // an empty statement
            if (leitor.Fim()) break;
            if (insercoes_.size() == MaiorPedido)
                throw Exception("Script do pedido recusado: mais de " + std::to_string(MaiorPedido) + " linhas");
            insercoes_.push_back(Analisa(leitor, insercoes_.size() + 1));
            ConfereCampos(insercoes_.back(), insercoes_.size());
        }
    } catch (const ERecusa& e) {
        throw Exception("Script do pedido recusado: o comando " + std::to_string(insercoes_.size() + 1) + " " +
                        e.Message());
    }
    if (insercoes_.empty()) throw Exception("Script do pedido recusado: nenhum comando");
}
