#pragma once
// Reads values out of an XML text by searching for tags, without parsing:
// rExtrai cuts a group out (levels 1 to 10, each searched inside the one
// above), rCampo and rAtributo read inside the current group.
#include <iosfwd>
#include <string>
#include <vector>

#include "fiscal/xml/FiscTipoCampo.h"
#include "fiscal/xml/FiscValor.h"

class TLeitor {
public:
    TLeitor();

    std::string Arquivo;
    std::string Grupo;
    bool FloatIsIntString = false;

    bool CarregarArquivo(const std::string& caminho);
    bool CarregarArquivo(std::istream& stream);
    // The `item`-th (from 1) element TagInicio...TagFim at level `nivel`,
    // tags included; "" when absent. Raises EListError outside the levels.
    std::string rExtrai(int nivel, const std::string& TagInicio, const std::string& TagFim = "", int item = 1);
    TFiscValor rCampo(TFiscTipoCampo Tipo, const std::string& TAG, const std::string& TAGparada = "");
    std::string rCampoCNPJCPF(const std::string& TAGparada = "");
    TFiscValor rAtributo(const std::string& Atributo, const std::string& Tag = "");
    // 1-based position of the last occurrence; 0 when none.
    static size_t PosLast(const std::string& SubStr, const std::string& S);
    void GroupStore();
    void GroupRestore(bool ARemoveLast = true);

private:
    std::vector<std::string> FNivel;
    std::vector<std::string> FGroup;
};
