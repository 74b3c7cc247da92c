/*
 * Builds the inutNFe request text from the public fields. GerarXML first writes the Id into
 * IDInutilizacao, then returns the element with that Id. CNPJ is reduced to its digits, and the
 * same digits appear in the Id and in the CNPJ or CPF element. Example: cUF 35, ano 2024, a
 * 14-digit CNPJ, modelo 55, serie 1, and numbers 10 to 20 give "ID3524" + CNPJ + "55" + "001" +
 * "000000010" + "000000020".
 */
#include "fiscal/nfe/FiscNFe.Inut.h"

#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"

namespace {

// Zero-padded to the width; a longer value keeps its leftmost digits.
std::string Campo(const std::string& valor, size_t largura) {
    // PoeZeros pads to the width. substr then cuts a longer value to its leftmost digits, so serie
    // 1234 at width 3 becomes "123".
    return fiscstr::PoeZeros(valor, largura).substr(0, largura);
}
std::string Campo(int valor, size_t largura) { return Campo(std::to_string(valor), largura); }

}  // namespace

std::string TinutNFe::GerarXML() {
    const std::string D = fiscstr::ApenasNumeros(CNPJ);
    // With cUF 51 and an 11-digit document, D is taken as a CPF. It goes into a CPF element, and
    // "000" is prefixed in the Id so the Id keeps the 14-digit width of a CNPJ.
    const bool cpfMT = cUF == 51 && D.size() == 11;
    // The year is padded to four digits before its last two are taken, so ano 5 gives "05" rather
    // than an out-of-range substr.
    const std::string ano4 = fiscstr::PoeZeros(std::to_string(ano), 4);
    IDInutilizacao = "ID" + Campo(cUF, 2) + ano4.substr(ano4.size() - 2) + (cpfMT ? "000" + D : D) +
                     Campo(modelo, 2) + Campo(serie, 3) + Campo(nNFIni, 9) + Campo(nNFFin, 9);
    const std::string anoCurto = ano4.substr(ano4.size() - 2);
    return "<inutNFe xmlns=\"" + NameSpaceURI + "\" versao=\"" + Versao + "\"><infInut Id=\"" + IDInutilizacao +
           "\"><tpAmb>" + TpAmbToStr(tpAmb) + "</tpAmb><xServ>INUTILIZAR</xServ><cUF>" + std::to_string(cUF) +
           "</cUF><ano>" + anoCurto + "</ano>" +
           (cpfMT ? "<CPF>" + D + "</CPF>" : "<CNPJ>" + D + "</CNPJ>") + "<mod>" + std::to_string(modelo) +
           "</mod><serie>" + std::to_string(serie) + "</serie><nNFIni>" + std::to_string(nNFIni) +
           "</nNFIni><nNFFin>" + std::to_string(nNFFin) + "</nNFFin><xJust>" +
           ConverterEntidadesXml(fiscstr::Trim(xJust), false) + "</xJust></infInut></inutNFe>";
}
