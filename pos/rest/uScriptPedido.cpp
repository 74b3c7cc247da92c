#include "pos/rest/uScriptPedido.h"

#include <algorithm>
#include <charconv>
#include <cctype>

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

// The largest number of digits an int64 always holds.
constexpr size_t MaxDigitos = 18;

// The longest piece of a statement worth reading: a name or a number longer
// than that names no column and fits none, and a text longer than the
// longest text the table keeps (obs, 255 characters of up to 4 bytes, and its
// quotes) cannot be stored. Such a piece is refused before it is copied.
constexpr size_t MaiorNome = 64;
constexpr size_t MaiorTexto = 4 * 255 + 2;

class ERecusa : public Exception {
public:
    explicit ERecusa(const char* motivo = "não é um INSERT INTO pedidotemp de valores literais") : Exception(motivo) {}
};

struct TToken {
    enum class TTipo { Palavra, Numero, Texto, Nome, Simbolo };
    TTipo Tipo;
    std::string Texto;  // a word in upper case; a text or name without its quotes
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

// The code piece at `peca` as a token (or nothing for a blank); moves the
// scanner past a word or a number.
void LeCodigo(std::string_view sql, TSqlScanner& scanner, const TSqlScanner::TPiece& peca,
              std::vector<TToken>& tokens) {
    const char c = sql[peca.Begin];
    if (std::isspace(static_cast<unsigned char>(c))) return;
    if (TSqlScanner::IsIdentifierStart(c)) {
        size_t fim = FimEnquanto(sql, peca.Begin, TSqlScanner::IsIdentifierChar);
        if (fim - peca.Begin > MaiorNome) throw ERecusa();
        tokens.push_back({TToken::TTipo::Palavra, TDbFieldDefs::Upper(std::string(sql.substr(peca.Begin, fim - peca.Begin)))});
        scanner.Skip(fim);
        return;
    }
    if (Digito(c) || (c == '.' && peca.Begin + 1 < sql.size() && Digito(sql[peca.Begin + 1]))) {
        size_t fim = FimEnquanto(sql, peca.Begin, Digito);
        if (fim < sql.size() && sql[fim] == '.') fim = FimEnquanto(sql, fim + 1, Digito);
        if (fim < sql.size() && (TSqlScanner::IsIdentifierChar(sql[fim]) || sql[fim] == '.')) throw ERecusa();
        if (fim - peca.Begin > MaiorNome) throw ERecusa();
        tokens.push_back({TToken::TTipo::Numero, std::string(sql.substr(peca.Begin, fim - peca.Begin))});
        scanner.Skip(fim);
        return;
    }
    tokens.push_back({TToken::TTipo::Simbolo, std::string(1, c)});
}

std::vector<TToken> Tokens(std::string_view sql) {
    std::vector<TToken> tokens;
    TSqlScanner scanner(sql);
    TSqlScanner::TPiece peca;
    while (scanner.Next(peca)) {
        std::string_view texto = sql.substr(peca.Begin, peca.End - peca.Begin);
        if (texto.size() > (peca.Kind == TSqlScanner::TKind::Literal ? MaiorTexto : MaiorNome) &&
            peca.Kind != TSqlScanner::TKind::Comment && peca.Kind != TSqlScanner::TKind::Code)
            throw ERecusa();
        switch (peca.Kind) {
        case TSqlScanner::TKind::Comment: break;
        case TSqlScanner::TKind::Literal: tokens.push_back({TToken::TTipo::Texto, SemAspas(texto, '\'')}); break;
        case TSqlScanner::TKind::QuotedIdentifier: tokens.push_back({TToken::TTipo::Nome, SemAspas(texto, '"')}); break;
        case TSqlScanner::TKind::Code: LeCodigo(sql, scanner, peca, tokens); break;
        }
    }
    return tokens;
}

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
    if (digitos.size() > MaxDigitos) throw ERecusa();
    std::int64_t n = 0;
    std::from_chars(digitos.data(), digitos.data() + digitos.size(), n);
    if (negativo) n = -n;
    return escala == 0 ? TDbValue(n) : TDbValue::Scaled(n, escala);
}

// Reads the tokens of one statement against the one accepted form.
class TLeitor {
public:
    explicit TLeitor(std::vector<TToken> tokens) : tokens_(std::move(tokens)) {}

    void Palavra(const char* palavra) {
        const TToken& t = Proximo();
        if (t.Tipo != TToken::TTipo::Palavra || t.Texto != palavra) throw ERecusa();
    }
    void Simbolo(char simbolo) {
        if (!TalvezSimbolo(simbolo)) throw ERecusa();
    }
    bool TalvezSimbolo(char simbolo) {
        if (i_ < tokens_.size() && tokens_[i_].Tipo == TToken::TTipo::Simbolo && tokens_[i_].Texto[0] == simbolo) {
            ++i_;
            return true;
        }
        return false;
    }
    // A plain name in any case, or a quoted one spelled in upper case.
    std::string Nome() {
        const TToken& t = Proximo();
        if (t.Tipo != TToken::TTipo::Palavra && t.Tipo != TToken::TTipo::Nome) throw ERecusa();
        return t.Texto;
    }
    TDbValue Literal() {
        bool negativo = TalvezSimbolo('-');
        bool comSinal = negativo || TalvezSimbolo('+');
        const TToken& t = Proximo();
        if (t.Tipo == TToken::TTipo::Numero) return Numero(t.Texto, negativo);
        if (comSinal) throw ERecusa();
        if (t.Tipo == TToken::TTipo::Texto) return TDbValue(utf8::SemControles(t.Texto));
        if (t.Tipo == TToken::TTipo::Palavra && t.Texto == "NULL") return TDbValue();
        throw ERecusa();
    }
    bool Fim() const { return i_ == tokens_.size(); }

private:
    const TToken& Proximo() {
        if (i_ == tokens_.size()) throw ERecusa();
        return tokens_[i_++];
    }

    std::vector<TToken> tokens_;
    size_t i_ = 0;
};

std::string ColunaDoApp(const std::string& nome) {
    for (const char* coluna : ColunasDoApp)
        if (nome == coluna) return coluna;
    throw ERecusa("nomeia uma coluna que o aplicativo não informa");
}

bool Numerico(const TDbValue& v) { return v.Type() == TFieldType::Int64 || v.Type() == TFieldType::Numeric; }

// Whether the number is at least one unit of the last of `casas` decimals.
bool AoMenosUmaUnidade(const TDbValue& v, int casas) {
    std::int64_t unidade = 1;
    for (int i = casas; i < v.Scale(); ++i) unidade *= 10;
    return v.RawInt() >= unidade;
}

// A quantity above zero (not rounded down to nothing by the column) and an
// addition not below zero; both written as numbers, since a text would be
// turned into a number by the database past this check. Null leaves the
// database's default (one unit, no addition).
void ConfereValor(const std::string& coluna, const TDbValue& valor) {
    if (valor.IsNull()) return;
    if (coluna == "QUANTIDADE" && !(Numerico(valor) && AoMenosUmaUnidade(valor, CasasDaQuantidade)))
        throw ERecusa("tem uma quantidade que não é um número acima de zero");
    if (coluna == "ACRESCIMO" && !(Numerico(valor) && valor.RawInt() >= 0))
        throw ERecusa("tem um acréscimo que não é um número positivo ou zero");
}

} // namespace

namespace {

// The statements of the script, cut at every ";" outside literals, quoted
// names and comments; pieces holding nothing but blanks and comments are left
// out. Nothing else is interpreted here (no terminator changes).
std::vector<std::string_view> Comandos(std::string_view script) {
    std::vector<std::string_view> comandos;
    TSqlScanner scanner(script);
    TSqlScanner::TPiece peca;
    size_t inicio = 0;
    bool temCodigo = false;
    auto fecha = [&](size_t fim) {
        if (temCodigo) comandos.push_back(script.substr(inicio, fim - inicio));
        temCodigo = false;
    };
    while (scanner.Next(peca)) {
        if (peca.Kind == TSqlScanner::TKind::Comment) continue;
        if (peca.Kind == TSqlScanner::TKind::Code && script[peca.Begin] == ';') {
            fecha(peca.Begin);
            inicio = peca.End;
            continue;
        }
        if (peca.Kind != TSqlScanner::TKind::Code || !std::isspace(static_cast<unsigned char>(script[peca.Begin])))
            temCodigo = true;
    }
    fecha(script.size());
    return comandos;
}

} // namespace

TScriptPedido::TScriptPedido(std::string_view script) {
    const std::vector<std::string_view> comandos = Comandos(script);
    if (comandos.empty()) throw Exception("Script do pedido recusado: nenhum comando");
    for (size_t i = 0; i < comandos.size(); ++i) {
        try {
            insercoes_.push_back(Analisa(comandos[i]));
        } catch (const ERecusa& e) {
            throw Exception("Script do pedido recusado: o comando " + std::to_string(i + 1) + " " + e.Message());
        }
        ConfereTextos(insercoes_.back(), i + 1);
    }
}

void TScriptPedido::ConfereTextos(const TInsercaoPedido& insercao, size_t linha) {
    for (size_t i = 0; i < insercao.Colunas.size(); ++i) {
        const TDbValue& valor = insercao.Valores[i];
        if (valor.Type() != TFieldType::String || CabeNoBanco(valor.AsBlob())) continue;
        std::string campo = insercao.Colunas[i];
        std::transform(campo.begin(), campo.end(), campo.begin(), [](char c) { return std::tolower(c); });
        throw ECampoPedido("o campo " + campo + " da linha " +
                           std::to_string(linha) + " tem um caractere que o sistema não aceita (emoji ou símbolo)");
    }
}

TInsercaoPedido TScriptPedido::Analisa(std::string_view comando) {
    TLeitor leitor(Tokens(comando));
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
        insercao.Valores.push_back(leitor.Literal());
    } while (leitor.TalvezSimbolo(','));
    leitor.Simbolo(')');
    if (!leitor.Fim() || insercao.Valores.size() != insercao.Colunas.size()) throw ERecusa();
    for (size_t i = 0; i < insercao.Colunas.size(); ++i) ConfereValor(insercao.Colunas[i], insercao.Valores[i]);
    return insercao;
}
