#pragma once
// The fiscal component's list of documents: add, load from files, streams
// or texts (one or several NFe or nfeProc elements), generate, sign,
// validate against the schema and the authority's business rules, save, and
// print through the component's receipt layout.
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "fiscal/services/FiscNFe.NotaFiscal.h"

class TFiscNFe;

class TNotasFiscais {
public:
    explicit TNotasFiscais(TFiscNFe& AOwner) : FOwner(AOwner) {}
    TNotasFiscais(const TNotasFiscais&) = delete;
    TNotasFiscais& operator=(const TNotasFiscais&) = delete;

    NotaFiscal& Add();
    NotaFiscal& Insert(int index);
    // Zero-based; EListError outside.
    NotaFiscal& Items(int index);
    NotaFiscal& operator[](int index) { return Items(index); }
    int Count() const { return static_cast<int>(FItens.size()); }
    void Clear() { FItens.clear(); }
    // -1 when the note is not in the list.
    int IndexOf(const NotaFiscal& nota) const;

    void GerarNFe();
    void Assinar();
    void Validar();
    // Appends the message of each failing note to erros.
    bool VerificarAssinatura(std::string& erros);
    // Appends the rule errors of each failing note, each text once.
    bool ValidarRegrasdeNegocios(std::string& erros);

    // Raises Exception when the file cannot be read.
    bool LoadFromFile(const std::string& CaminhoArquivo, bool AGerarNFe = false);
    bool LoadFromStream(std::istream& AStream, bool AGerarNFe = false);
    // True when the list holds at least one note afterwards.
    bool LoadFromString(const std::string& AXMLString, bool AGerarNFe = false);
    bool GravarXML(const std::string& PathNomeArquivo = "");
    // The documents have no text layout: the file ("NFe.TXT" in PathSalvar
    // when no name is given) holds the one line "NOTA FISCAL|" + Count().
    bool GravarTXT(const std::string& PathNomeArquivo = "");

    void Imprimir();
    void ImprimirCancelado();
    void ImprimirResumido();
    void ImprimirPDF();
    void ImprimirPDF(std::ostream& stream);
    void ImprimirResumidoPDF();
    void ImprimirResumidoPDF(std::ostream& stream);

private:
    class TFiscDFeDANFe& DANFE() const;

    TFiscNFe& FOwner;
    std::vector<std::unique_ptr<NotaFiscal>> FItens;
};
