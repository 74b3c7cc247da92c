/*
 * Holds the setters and number formats that every printed form shares. The decimal-place counts
 * are clamped to their ranges. The PDF name and folder setters split a path between NomeDocumento
 * and PathPDF. The three number formats share one helper, which uses either the chosen mask or a
 * mask built from a count of decimal places.
 */
#include "printing/receipt/FiscDFeReport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "fiscal/base/FiscStrUtil.h"
#include "platform/FormatBR.h"
#include "platform/os/ProgramFolder.h"

namespace fs = std::filesystem;

namespace {

// Adds a trailing "/" unless the text is empty or already ends in one, so "saida" becomes "saida/"
// and an empty folder stays empty for the callers to test.
std::string ComBarra(std::string pasta) {
    if (!pasta.empty() && pasta.back() != '/') pasta += '/';
    return pasta;
}

}  // namespace

// Out-of-range values are clamped, not refused: SetqCom(7) stores 4 and SetqCom(-1) stores 0.
void TCasasDecimais::SetqCom(int valor) { FqCom = std::clamp(valor, 0, 4); }
void TCasasDecimais::SetvUnCom(int valor) { FvUnCom = std::clamp(valor, 0, 10); }
void TCasasDecimais::SetAliquota(int valor) { FAliquota = std::clamp(valor, 0, 4); }

void TFiscDFeReport::SetNomeDocumento(const std::string& valor) {
    if (valor == FNomeDocumento) return;
    // A folder part replaces FPathPDF: "saida/nota" sets the folder to "saida/" and the name to
    // "nota.pdf".
    const fs::path caminho(fiscstr::Trim(valor));
    if (caminho.has_parent_path()) FPathPDF = ComBarra(caminho.parent_path().string());
    std::string nome = caminho.filename().string();
    // A path ending in a folder, such as "saida/", only moves the folder and keeps the old name.
    if (nome.empty()) return;
    if (!fs::path(nome).has_extension()) nome += ".pdf";
    FNomeDocumento = nome;
}

void TFiscDFeReport::SetNumCopias(int valor) {
    if (valor >= 0) FNumCopias = valor;
}

void TFiscDFeReport::SetPathPDF(const std::string& valor) {
    if (valor == FPathPDF) return;
    const std::string texto = fiscstr::Trim(valor);
    const fs::path caminho(texto);
    std::string pasta = texto;
    // An existing folder is always a folder, whatever its name looks like.
    if (caminho.has_extension() && !fs::is_directory(caminho)) {
        // A name with an extension, such as "/tmp/nota.pdf", goes to NomeDocumento, and only its
        // folder "/tmp" is kept here.
        SetNomeDocumento(caminho.filename().string());
        pasta = caminho.parent_path().string();
    }
    // A bare file name leaves pasta empty, so the folder set before stays.
    if (!pasta.empty()) FPathPDF = ComBarra(pasta);
}

std::string TFiscDFeReport::PathPDF() const {
    std::string pasta = fiscstr::Trim(FPathPDF);
    if (pasta.empty()) pasta = ProgramFolder() + "pdf/";
    // The subfolder comes from the virtual SubpastaPDF, and the trailing slash is added again
    // after it.
    if (UsaSeparadorPathPDF) pasta = ComBarra(SubpastaPDF(pasta));
    return pasta;
}

std::string TFiscDFeReport::Formatar(double valor, TDetFormato formato, const std::string& mascara, int casas) const {
    if (formato == tdetMascara) return FormatBR::Mascara(valor, mascara);
    // Without a mask, the count builds one: 3 places give ",0.000" and 0 or fewer places give "0".
    return FormatBR::Mascara(valor, casas <= 0 ? "0" : ",0." + std::string(static_cast<size_t>(casas), '0'));
}

std::string TFiscDFeReport::FormatarQuantidade(double dValor, bool dForcarDecimais) const {
    double inteira = 0;
    // A whole value prints with no decimals unless forced: 3.0 gives "3", while 2.5 takes the qCom
    // format, "2,50" by default.
    if (!dForcarDecimais && !(std::modf(dValor, &inteira) > 0)) return FormatBR::Mascara(dValor, "0");
    return Formatar(dValor, CasasDecimais.Formato, CasasDecimais.MaskqCom, CasasDecimais.qCom());
}

std::string TFiscDFeReport::FormatarValorUnitario(double dValor) const {
    return Formatar(dValor, CasasDecimais.Formato, CasasDecimais.MaskvUnCom, CasasDecimais.vUnCom());
}

std::string TFiscDFeReport::FormatarAliquota(double dValor) const {
    return Formatar(dValor, CasasDecimais.Formato, CasasDecimais.MaskAliquota, CasasDecimais.Aliquota());
}
