#pragma once
// One document of the fiscal component's list: the model with its writer and
// reader, the document's current XML text, and the steps around it (write,
// sign and add the NFC-e QR-code group, validate against the schema, name
// and save the file, print or e-mail through the component's links).
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "fiscal/model/FiscNFe.Classes.h"

class TDFeSSL;
class TFiscNFe;
class TFiscXmlDocument;
class TNFeXmlWriter;
class TNFeXmlReader;

class NotaFiscal {
public:
    explicit NotaFiscal(TFiscNFe& AOwner);
    ~NotaFiscal();
    NotaFiscal(const NotaFiscal&) = delete;
    NotaFiscal& operator=(const NotaFiscal&) = delete;

    TNFe NFe;
    std::string Alertas;
    std::string ErroValidacao;
    std::string ErroValidacaoCompleto;
    // One line per broken rule of the last ValidarRegrasdeNegocios: "cStat - xMotivo".
    std::string ErroRegrasdeNegocios;
    std::string NomeArq;

    TNFeXmlWriter& NFeW() { return *FNFeW; }
    TNFeXmlReader& NFeR() { return *FNFeR; }

    // The text of a generation is written when first asked for.
    const std::string& XMLOriginal();
    // Stored in UTF-8 with its declaration; a signed text is also XMLAssinado.
    void SetXMLOriginal(const std::string& texto);
    // Signs first when empty.
    const std::string& XMLAssinado();

    // The digits of infNFe.ID: the access key.
    std::string NumID() const;
    int cStat() const { return NFe.procNFe.cStat; }
    const std::string& Msg() const { return NFe.procNFe.xMotivo; }
    bool Confirmada() const;
    bool Processada() const;
    bool Cancelada() const;

    std::string GerarXML();
    void Assinar();
    // Raises EFiscNFeException with the schema's complaint.
    void Validar();
    bool VerificarAssinatura();
    // The authority's business rules on the model as it stands, with the
    // component's environment and CSC and the state's clock; false with the
    // broken rules in ErroRegrasdeNegocios.
    bool ValidarRegrasdeNegocios();
    bool LerXML(const std::string& texto);
    // Write-only: the same as LerXML.
    void SetXML(const std::string& texto) { LerXML(texto); }

    std::string CalcularNomeArquivoCompleto(std::string nome = "", std::string pasta = "");
    bool GravarXML(const std::string& nome = "", const std::string& pasta = "");
    bool GravarStream(std::ostream& stream);
    // There is no text layout of the document: NomeArq is set as by
    // GravarXML and the empty text goes to the same name with ".txt".
    bool GravarTXT(const std::string& nome = "", const std::string& pasta = "");

    void Imprimir();
    void ImprimirPDF();
    bool ImprimirPDF(std::ostream& stream);

    // The XML travels as NumID + "-nfe.xml"; the PDF made here is deleted
    // afterwards unless ManterPDFSalvo.
    void EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                     const std::vector<std::string>* sMensagem = nullptr, bool EnviaPDF = true,
                     const std::vector<std::string>* sCC = nullptr, const std::vector<std::string>* Anexos = nullptr,
                     const std::vector<std::string>* sReplyTo = nullptr, bool ManterPDFSalvo = true,
                     const std::vector<std::string>* sBCC = nullptr);

private:
    friend class TNotasFiscais;
    struct TGeracao;

    void CopiarOpcoes();
    // GerarXML without writing the text: the tree is kept for signing.
    void Gerar();
    void GuardarXML(std::string texto);
    void GuardarTexto(std::string texto);
    void EscreverGeracao();
    bool AnexarInfNFeSupl();
    std::string AssinarGeracao(TDFeSSL& ssl, std::unique_ptr<TFiscXmlDocument>& assinada);
    void ListarAlertas();
    void AtualizarXML();
    bool AjustarInfNFeSupl();
    bool PreencherQRCode();
    void RenomearSeChaveMudou(const std::string& idAnterior);
    void LerAssinatura(const std::string& assinado);
    void ExigirDANFE() const;
    std::string ArquivoSchema() const;

    TFiscNFe& FOwner;
    std::unique_ptr<TNFeXmlWriter> FNFeW;
    std::unique_ptr<TNFeXmlReader> FNFeR;
    std::string FXMLOriginal;
    std::string FXMLAssinado;
    // What XMLOriginal was generated from; null when the text came from
    // elsewhere (read, set or signed).
    std::unique_ptr<TGeracao> FGeracao;
    // The tree of the last generation, from which XMLOriginal is written (on
    // first use, while FTextoPendente) and which is signed as it is; null when
    // the text came from elsewhere.
    std::unique_ptr<TFiscXmlDocument> FArvoreGerada;
    bool FTextoPendente = false;
    // The tree the signer left, of which XMLAssinado is the text; null when
    // the text came from elsewhere.
    std::unique_ptr<TFiscXmlDocument> FArvoreAssinada;
};
