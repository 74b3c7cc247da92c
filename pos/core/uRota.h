#pragma once
// The terminal's settings, as read once from rota.ini at start-up. A key
// that is missing (or empty, or zero for a number) takes its default, and
// the default is written back into the file.
#include <string>

struct TRota {
    // Reads rota.ini in the program folder given (with its trailing "/").
    static TRota Le(const std::string& pastaPrograma);

    // CONEXAO.
    std::string vusu, vsenha, vbanco, vserver, vporta, vdriver, vlib, vmodulo;
    int vTempoConexao = 0;  // seconds a connection to the server may take
    int vTerminal = 0;      // this terminal's number in the bar (the status bar's "PDV")
    // ESTILO, RDW, CONFIRMACOES.
    std::string vEstilo;
    std::string vAbreRDW;
    int vPortaRDW = 0;
    int vConexoesPorEnderecoRDW = 0;  // REST connections one client address may hold at once
    std::string vcabecalho;
    // GRIDPRODUTOS, GRIDMAPA, GRIDGRUPOS.
    int vlGridprod = 0, vcGridProd = 0;
    int vcGridMapa = 0, vlGridMapa = 0, vtReload = 0;
    int vLGridGrupos = 0, vCGridGrupos = 0;
    // COMANDAS, IMPRESSAO, SERVIDORES.
    std::string vComandas, vComandas_nome;
    std::string vImpressao, vImpressao_nome;
    std::string vimpcaixa, vimpcaixaNome, vimpcaixaVisualizar;
    int vTempoStatusServidores = 0;
    std::string vStatusServidores;
    // FIDELIDADE: the feature and this terminal's group and company.
    int vGrupo = 0, vEmpresa = 0;
    std::string vFidelidade;
    int vfidelidadeReload = 0;  // minutes between uploads of the loyalty queue
    std::string vcknet;
    // FIDELIDADE: the loyalty server.
    struct TServidorFidelidade {
        std::string vHost;
        int vPorta = 0;
        std::string vLogin;
        std::string vSenha;  // a secret: never logged nor shown
    } Fidelidade;
};
