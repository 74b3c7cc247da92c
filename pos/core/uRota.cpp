#include "pos/core/uRota.h"

#include <sys/stat.h>

#include <vector>

#include "pos/core/uRotaIni.h"

namespace {

// Sections of a new rota.ini, in the order they are written.
const std::vector<std::string> OrdemSecoes = {
    "ESTILO", "SERVIDORES", "IMPRESSAO", "COMANDAS", "CONEXAO",
    "CONFIRMACOES", "GRIDPRODUTOS", "GRIDGRUPOS", "GRIDMAPA", "FIDELIDADE",
};

// Executables of the tab-server and print-server programs.
constexpr const char* ProgramaComandas = "comandas";
constexpr const char* ProgramaImpressao = "impressao";

// REST connections one client address may hold at once: the waiters' app is
// a handful of phones.
constexpr int ConexoesPorEndereco = 64;

// Seconds a connection to the server may take when rota.ini says nothing
// that makes sense (a negative time would turn the time-out off).
constexpr int TempoConexaoPadrao = 5;

// The file holds the database password: only its owner reads it, however it
// was written (a copy made by hand is often readable by everyone).
void SoDoDono(const std::string& arquivo) {
    struct stat st {};
    if (::stat(arquivo.c_str(), &st) == 0 && (st.st_mode & 077) != 0) ::chmod(arquivo.c_str(), st.st_mode & 0700);
}

} // namespace

TRota TRota::Le(const std::string& vcam) {
    TRotaIni rota(vcam + "rota.ini");
    TRota r;
    r.vusu = rota.Texto("CONEXAO", "USUARIO", "SYSDBA");
    r.vsenha = rota.Texto("CONEXAO", "SENHA", "pondwrift");
    r.vbanco = rota.Caminho("CONEXAO", "BANCO", vcam + "DADOS/VANTORA.FDB");
    r.vserver = rota.Texto("CONEXAO", "SERVIDOR", "LOCALHOST");
    r.vporta = rota.Texto("CONEXAO", "PORTA", "3050");
    r.vdriver = rota.Texto("CONEXAO", "DRIVER", "FB");
    r.vlib = rota.Caminho("CONEXAO", "LIB", "libfbclient.so.2");
    r.vmodulo = rota.Texto("CONEXAO", "MODULO", "SERVIDOR");
    r.vTempoConexao = rota.Inteiro("CONEXAO", "TEMPO_CONEXAO", TempoConexaoPadrao);
    if (r.vTempoConexao < 0) r.vTempoConexao = TempoConexaoPadrao;
    r.vTerminal = rota.Inteiro("CONEXAO", "TERMINAL", 1);
    r.vEstilo = rota.Texto("ESTILO", "TEMA", "Windows");
    r.vAbreRDW = rota.Ini().ReadString("RDW", "Abre", "S");
    r.vPortaRDW = rota.Ini().ReadInteger("RDW", "Porta", 8082);
    r.vConexoesPorEnderecoRDW = rota.Ini().ReadInteger("RDW", "ConexoesPorEndereco", ConexoesPorEndereco);
    if (r.vConexoesPorEnderecoRDW < 1) r.vConexoesPorEnderecoRDW = ConexoesPorEndereco;
    r.vcabecalho = rota.Texto("CONFIRMACOES", "CABECALHO", "N");
    r.vlGridprod = rota.Inteiro("GRIDPRODUTOS", "LINHAS", 6);
    r.vcGridProd = rota.Inteiro("GRIDPRODUTOS", "COLUNAS", 4);
    r.vcGridMapa = rota.Inteiro("GRIDMAPA", "COLUNAS", 4);
    r.vlGridMapa = rota.Inteiro("GRIDMAPA", "LINHAS", 6);
    r.vtReload = rota.Inteiro("GRIDMAPA", "TEMPO", 5);
    r.vComandas = rota.Caminho("COMANDAS", "SERVIDOR", vcam + ProgramaComandas);
    r.vComandas_nome = rota.Texto("COMANDAS", "NOME", ProgramaComandas);
    r.vImpressao = rota.Caminho("IMPRESSAO", "PROGRAMA", vcam + "Impressao/" + ProgramaImpressao);
    r.vImpressao_nome = rota.Texto("IMPRESSAO", "NOME", ProgramaImpressao);
    r.vimpcaixa = rota.Texto("IMPRESSAO", "CAIXA", "Servidor");
    r.vimpcaixaNome = rota.Texto("IMPRESSAO", "PRINTNOME", "");
    r.vimpcaixaVisualizar = rota.Texto("IMPRESSAO", "VISUALIZAR", "S");
    r.vTempoStatusServidores = rota.Inteiro("SERVIDORES", "TEMPO_STATUS", 10);
    r.vStatusServidores = rota.Texto("SERVIDORES", "ATIVO", "S");
    r.vLGridGrupos = rota.Inteiro("GRIDGRUPOS", "LINHAS", 6);
    r.vCGridGrupos = rota.Inteiro("GRIDGRUPOS", "COLUNAS", 6);
    r.vGrupo = rota.Inteiro("FIDELIDADE", "GRUPO", 0);
    r.vEmpresa = rota.Inteiro("FIDELIDADE", "EMPRESA", 0);
    r.vFidelidade = rota.Texto("FIDELIDADE", "ATIVO", "N");
    r.vfidelidadeReload = rota.Inteiro("FIDELIDADE", "RELOAD", 10);
    r.vcknet = rota.Texto("FIDELIDADE", "CKNET", "https://www.google.com");
    r.Fidelidade.vHost = rota.Texto("FIDELIDADE", "HOST", "localhost");
    r.Fidelidade.vPorta = rota.Inteiro("FIDELIDADE", "PORTA", 82);
    r.Fidelidade.vLogin = rota.Texto("FIDELIDADE", "LOGIN", "belmor");
    r.Fidelidade.vSenha = rota.Texto("FIDELIDADE", "SENHA", "dorvanix@7304");
    rota.GravaPadroes(OrdemSecoes);
    SoDoDono(vcam + "rota.ini");
    return r;
}
