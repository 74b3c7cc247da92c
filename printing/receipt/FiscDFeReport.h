#pragma once
// What every printed or PDF form of a fiscal document shares: printer and
// copies, preview, the PDF folder and file name, the logo, the credit line,
// the margins and the number formats of quantities, unit values and rates.
#include <string>

enum TDetFormato { tdetInteger, tdetMascara };

// Decimal places of the printed numbers, by count or by mask.
class TCasasDecimais {
public:
    TDetFormato Formato = tdetInteger;
    std::string MaskqCom = ",0.00";
    std::string MaskvUnCom = ",0.00";
    std::string MaskAliquota = ",0.00";

    int qCom() const { return FqCom; }
    void SetqCom(int valor);  // 0..4
    int vUnCom() const { return FvUnCom; }
    void SetvUnCom(int valor);  // 0..10
    int Aliquota() const { return FAliquota; }
    void SetAliquota(int valor);  // 0..4

private:
    int FqCom = 2;
    int FvUnCom = 2;
    int FAliquota = 2;
};

struct TExpandeLogoMarcaConfig {
    int Altura = 0;
    int Esquerda = 0;
    int Topo = 0;
    int Largura = 0;
    bool Dimensionar = false;
    bool Esticar = true;
};

class TFiscDFeReport {
public:
    virtual ~TFiscDFeReport() = default;

    std::string Impressora;
    bool MostraPreview = true;
    bool MostraSetup = false;
    bool MostraStatus = true;
    bool UsaSeparadorPathPDF = false;
    // A picture file name, or the picture's data itself.
    std::string Logo;
    std::string Sistema = "Emitido pelo PDV - sistema de ponto de venda para bares e restaurantes";
    std::string Usuario;
    std::string Site;
    std::string Email;
    double MargemInferior = 8;
    double MargemSuperior = 8;
    double MargemEsquerda = 6;
    double MargemDireita = 5.1;
    bool ExpandeLogoMarca = false;
    TExpandeLogoMarcaConfig ExpandeLogoMarcaConfig;
    TCasasDecimais CasasDecimais;
    bool AlterarEscalaPadrao = false;
    int NovaEscala = 96;
    bool FormularioContinuo = false;
    // The note printed when a whole list is printed, counted from 0.
    int IndexImpressaoIndividual = 0;

    // A file name (".pdf" added when it has none); a folder part moves to
    // PathPDF. Empty or unchanged does nothing.
    const std::string& NomeDocumento() const { return FNomeDocumento; }
    void SetNomeDocumento(const std::string& valor);
    int NumCopias() const { return FNumCopias; }
    void SetNumCopias(int valor);  // a negative value is ignored
    // The PDF folder with a trailing "/": as set, or the program folder's
    // "pdf/"; a per-document subfolder with UsaSeparadorPathPDF. Setting a
    // file name (with an extension) sets NomeDocumento too.
    std::string PathPDF() const;
    void SetPathPDF(const std::string& valor);
    // The last PDF file written.
    const std::string& ArquivoPDF() const { return FArquivoPDF; }

    // "3", "2,50", "1.234,50" with the default settings.
    virtual std::string FormatarQuantidade(double dValor, bool dForcarDecimais = false) const;
    virtual std::string FormatarValorUnitario(double dValor) const;
    virtual std::string FormatarAliquota(double dValor) const;

protected:
    // The folder to use when UsaSeparadorPathPDF is on.
    virtual std::string SubpastaPDF(const std::string& pasta) const { return pasta; }
    void SetArquivoPDF(const std::string& arquivo) { FArquivoPDF = arquivo; }

private:
    std::string Formatar(double valor, TDetFormato formato, const std::string& mascara, int casas) const;

    std::string FNomeDocumento;
    std::string FPathPDF;
    std::string FArquivoPDF;
    int FNumCopias = 1;
};
