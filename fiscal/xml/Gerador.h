#pragma once
// Builds an XML text by appending groups and typed fields to a string, with
// the field formatting and alerts of the tree writer. It also carries the
// positional TXT layout facility, which does nothing unless a layout is loaded.
#include <string>
#include <vector>

#include "fiscal/xml/FiscTipoCampo.h"
#include "fiscal/xml/FiscValor.h"
#include "fiscal/xml/GeradorOpcoes.h"

enum TFormatoGravacao { fgXML, fgTXT };

class TGerador {
public:
    std::string ArquivoFormatoXML;
    std::string ArquivoFormatoTXT;
    std::vector<std::string> LayoutArquivoTXT;
    std::vector<std::string> ListaDeAlertas;
    std::string IDNivel;
    std::string Prefixo;
    TGeradorOpcoes Opcoes;

    // Opening text ("det nItem=\"1\"", or ending in "/" for a self-closed
    // element) or closing text ("/det").
    void wGrupo(const std::string& TAG, const std::string& ID = "", bool Identar = true);
    void wCampo(TFiscTipoCampo Tipo, const std::string& ID, const std::string& TAG, int min, int max,
                int ocorrencias, const TFiscValor& valor, const std::string& Descricao = "",
                bool ParseTextoXML = true, const std::string& Atributo = "");
    void wCampoCNPJCPF(const std::string& ID1, const std::string& ID2, const std::string& CNPJCPF,
                       bool obrigatorio = true, bool PreencheZeros = true);
    void wCampoCNPJ(const std::string& ID, const std::string& CNPJ, int cPais, bool obrigatorio);
    void wCampoCPF(const std::string& ID, const std::string& CPF, int cPais, bool obrigatorio);
    void wAlerta(const std::string& ID, const std::string& TAG, const std::string& Descricao,
                 const std::string& Alerta);
    void wTexto(const std::string& Texto) { ArquivoFormatoXML += Texto; }
    bool SalvarArquivo(const std::string& CaminhoArquivo, TFormatoGravacao FormatoGravacao = fgXML) const;

    // The path of open groups ("<infNFe ...><det nItem=\"1\">").
    const std::string& TagNivel() const { return FTagNivel; }
    // Lists of tag beginnings, written "|entry|entry|".
    void SetIgnorarTagNivel(const std::string& lista) { FIgnorarTagNivel = lista; }
    void SetIgnorarTagIdentacao(const std::string& lista) { FIgnorarTagIdentacao = lista; }

    // Layout facility.
    void gtNivel(const std::string& ID);
    void gtCampo(const std::string& Tag, const std::string& ConteudoProcessado);
    void gtAjustarRegistros(const std::string& ID);

private:
    std::string Recuo() const;
    void AtualizarTagNivel(const std::string& texto);

    std::string FTagNivel;
    std::string FIgnorarTagNivel;
    std::string FIgnorarTagIdentacao;
};
