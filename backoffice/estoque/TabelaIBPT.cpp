#include "backoffice/estoque/TabelaIBPT.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <iterator>

#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "pos/core/funcoes.h"

namespace {

constexpr size_t CamposPorLinha = 13;
constexpr size_t TamanhoDescricao = 254;
constexpr size_t TamanhoNCM = 8;
constexpr size_t TamanhoCodigo = 9;

// The fields of one line; quotes enclose a field (a doubled quote inside is
// one quote). False when a quote is left open.
bool Separa(std::string_view linha, std::vector<std::string>& campos) {
    campos.clear();
    std::string atual;
    bool aspas = false;
    for (size_t i = 0; i < linha.size(); ++i) {
        const char c = linha[i];
        if (aspas) {
            if (c != '"') atual += c;
            else if (i + 1 < linha.size() && linha[i + 1] == '"') atual += '"', ++i;
            else aspas = false;
        } else if (c == '"') {
            aspas = true;
        } else if (c == ';') {
            campos.push_back(std::move(atual));
            atual.clear();
        } else {
            atual += c;
        }
    }
    campos.push_back(std::move(atual));
    return !aspas;
}

// The line with each "\"Ex\"" written as "Ex", in one pass: some files quote
// the word inside a description, which would split it.
std::string SemAspasNoEx(std::string_view linha) {
    constexpr std::string_view ex = "\"Ex\"";
    std::string r;
    r.reserve(linha.size());
    for (size_t i = 0; i < linha.size();) {
        if (linha.substr(i, ex.size()) == ex) {
            r += "Ex";
            i += ex.size();
        } else {
            r += linha[i++];
        }
    }
    return r;
}

std::string Apara(std::string_view s) {
    const auto inicio = s.find_first_not_of(" \t");
    if (inicio == std::string_view::npos) return {};
    return std::string(s.substr(inicio, s.find_last_not_of(" \t") - inicio + 1));
}

bool SoDigitos(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::optional<int> Inteiro(const std::string& s) {
    int v = 0;
    if (!SoDigitos(s) || s.size() > 9) return std::nullopt;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

std::optional<TDateTime> DataIBPT(const std::string& s) {
    int d = 0, m = 0, a = 0;
    if (s.size() != 10 || s[2] != '/' || s[5] != '/') return std::nullopt;
    auto parte = [&s](size_t i, size_t n, int& v) { return std::from_chars(s.data() + i, s.data() + i + n, v).ptr == s.data() + i + n; };
    if (!parte(0, 2, d) || !parte(3, 2, m) || !parte(6, 4, a)) return std::nullopt;
    try {
        return EncodeDate(a, m, d);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// Text in UTF-8: kept when it already is, else read as Windows-1252. Bytes
// no text file of the table holds (NUL, UTF-16) refuse the file.
std::string EmUtf8(std::string_view bruto) {
    if (bruto.find('\0') != std::string_view::npos)
        throw Exception("O arquivo não é a tabela IBPT: codificação não reconhecida (use UTF-8 ou Latin-1).");
    if (bruto.substr(0, 3) == "\xEF\xBB\xBF") bruto.remove_prefix(3);
    return utf8::IsValid(bruto) ? std::string(bruto) : utf8::FromWin1252(bruto);
}

// The header names the columns code, ex, kind and description first.
bool CabecalhoValido(const std::string& linha) {
    std::vector<std::string> campos;
    if (!Separa(linha, campos) || campos.size() < CamposPorLinha) return false;
    const char* esperados[] = {"codigo", "ex", "tipo", "descricao"};
    for (size_t i = 0; i < 4; ++i) {
        std::string nome = SemAcentos(Apara(campos[i]));
        std::transform(nome.begin(), nome.end(), nome.begin(), [](unsigned char c) { return std::tolower(c); });
        if (nome != esperados[i]) return false;
    }
    return true;
}

// An NCM (kind 0) has 8 digits, a lost leading zero put back; the other
// kinds (NBS services with 9 digits, LC 116 items) are kept as written.
std::string CodigoDaLinha(const std::string& codigo, int tipo) {
    if (!SoDigitos(codigo)) return {};
    if (tipo != 0) return codigo.size() <= TamanhoCodigo ? codigo : std::string();
    return codigo.size() <= TamanhoNCM ? std::string(TamanhoNCM - codigo.size(), '0') + codigo : std::string();
}

// The fields every line repeats for the whole table: validity, key, version
// and source.
bool MesmaTabela(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return std::equal(a.begin() + 8, a.end(), b.begin() + 8, b.end());
}

} // namespace

std::string SemAcentos(std::string_view texto) {
    static const std::string com = "áäàãâÁÄÀÃÂéëèêÉËÈÊíïìîÍÏÌÎóöòõôÓÖÒÕÔúüùûÚÜÙÛçÇ";
    static const std::string sem = "aaaaaAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUUcC";
    std::string r;
    r.reserve(texto.size());
    for (size_t i = 0; i < texto.size();) {
        // Every accented letter of the list takes two bytes in UTF-8.
        if (i + 1 < texto.size() && static_cast<unsigned char>(texto[i]) >= 0xC0) {
            const auto pos = com.find(texto.substr(i, 2));
            if (pos != std::string::npos && pos % 2 == 0) {
                r += sem[pos / 2];
                i += 2;
                continue;
            }
        }
        r += texto[i++];
    }
    return r;
}

double AliquotaIBPT(std::string_view texto) {
    std::string s = Apara(texto);
    const auto separador = s.find_last_of(".,");
    std::string inteira = separador == std::string::npos ? s : s.substr(0, separador);
    const std::string fracao = separador == std::string::npos ? "" : s.substr(separador + 1);
    inteira.erase(std::remove_if(inteira.begin(), inteira.end(), [](char c) { return c == '.' || c == ','; }),
                  inteira.end());
    if (!(inteira.empty() || SoDigitos(inteira)) || !(fracao.empty() || SoDigitos(fracao))) return 0;
    const std::string numero = (inteira.empty() ? std::string("0") : inteira) + "." + (fracao.empty() ? "0" : fracao);
    double v = 0;
    std::from_chars(numero.data(), numero.data() + numero.size(), v);
    return v;
}

TTabelaIBPT LeTabelaIBPT(std::string_view conteudo) {
    const std::string texto = EmUtf8(conteudo);
    TTabelaIBPT t;
    std::vector<std::string> campos, primeira;
    size_t inicio = 0;
    bool cabecalho = true;
    while (inicio < texto.size()) {
        size_t fim = texto.find('\n', inicio);
        const bool ultima = fim == std::string::npos;
        if (ultima) fim = texto.size();
        std::string linha = texto.substr(inicio, fim - inicio);
        inicio = fim + 1;
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (cabecalho) {
            if (!CabecalhoValido(linha))
                throw Exception("O arquivo não é a tabela IBPT: o cabeçalho não tem as colunas esperadas.");
            cabecalho = false;
            continue;
        }
        if (linha.empty()) continue;
        bool fechada = Separa(linha, campos);
        if (!fechada || campos.size() != CamposPorLinha) {
            fechada = Separa(SemAspasNoEx(linha), campos);
        }
        const bool inteira = fechada && campos.size() == CamposPorLinha;
        if (inteira)
            for (auto& c : campos) c = Apara(c);
        // A last line without its line break is read only when it ends with
        // the table's own fields, as every line does: otherwise the file did
        // not arrive whole.
        if (ultima && !(inteira && (primeira.empty() ? !campos.back().empty() : MesmaTabela(campos, primeira))))
            throw Exception("O arquivo da tabela IBPT está incompleto (a última linha foi cortada).");
        if (!inteira) {
            ++t.ignoradas;
            continue;
        }
        const auto tipo = Inteiro(campos[2]);
        const std::string codigo = tipo ? CodigoDaLinha(campos[0], *tipo) : "";
        const auto ex = campos[1].empty() ? std::optional<int>(0) : Inteiro(campos[1]);
        const double aliquotas[] = {AliquotaIBPT(campos[4]), AliquotaIBPT(campos[5]), AliquotaIBPT(campos[6]),
                                    AliquotaIBPT(campos[7])};
        const bool foraDaFaixa = std::any_of(std::begin(aliquotas), std::end(aliquotas), [](double a) { return a > 100; });
        if (!tipo || codigo.empty() || !ex || foraDaFaixa) {
            ++t.ignoradas;
            continue;
        }
        if (primeira.empty()) {
            primeira = campos;
            t.vigenciaInicio = DataIBPT(campos[8]);
            t.vigenciaFim = DataIBPT(campos[9]);
            t.chave = utf8::Left(campos[10], 10);
            t.versao = utf8::Left(campos[11], 10);
            t.fonte = utf8::Left(campos[12], 100);
        }
        t.linhas.push_back({codigo, *ex, *tipo, utf8::Left(SemAcentos(campos[3]), TamanhoDescricao), aliquotas[0],
                            aliquotas[1], aliquotas[2], aliquotas[3]});
    }
    if (cabecalho) throw Exception("O arquivo da tabela IBPT está vazio.");
    if (t.vigenciaInicio && t.vigenciaFim && *t.vigenciaFim < *t.vigenciaInicio)
        throw Exception("O arquivo não é uma tabela IBPT válida: a vigência termina antes de começar.");
    return t;
}
