/*
 * Keeps the owner's notes in order as uniquely owned NotaFiscal objects and runs generate, sign,
 * validate, signature checks and business-rule checks over each one in turn. Loading goes from
 * file to stream to string. LoadFromString cleans up the text and cuts it into complete documents,
 * adding one note per document. Saving XML stops at the first note that fails. Printing goes
 * through the receipt layout linked to the owner.
 */
#include "fiscal/services/FiscNFe.NotasFiscais.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ArquivoPrivado.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/services/FiscDFeDANFe.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/xml/Gerador.h"

namespace {

constexpr std::string_view kBOM = "\xEF\xBB\xBF";

std::string SemBOM(std::string texto) {
    if (texto.starts_with(kBOM)) texto.erase(0, kBOM.size());
    return texto;
}

// The next whole document of the text: an authorised wrapper (nfeProc, or
// the old procNFe) or a bare NFe; empty when none is complete.
std::string ProximoDocumento(const std::string& resto) {
    // Wrappers are tried before the bare NFe because an nfeProc also holds an inner </NFe>. For
    // "<nfeProc><NFe>..</NFe><protNFe/></nfeProc>" the whole nfeProc is returned, protocol
    // included.
    for (const char* raiz : {"nfeProc", "procNFe", "NFe"}) {
        const std::string fim = std::string("</") + raiz + ">";
        const size_t pf = resto.find(fim);
        if (pf == std::string::npos) continue;
        const size_t pi = resto.find(std::string("<") + raiz);
        // A missing opening tag, or one found only after the first closing tag, ends the search
        // with empty instead of trying the next root.
        if (pi == std::string::npos || pi > pf) return {};
        return resto.substr(pi, pf + fim.size() - pi);
    }
    return {};
}

}  // namespace

NotaFiscal& TNotasFiscais::Add() {
    FItens.push_back(std::make_unique<NotaFiscal>(FOwner));
    return *FItens.back();
}

NotaFiscal& TNotasFiscais::Insert(int index) {
    if (index < 0 || index > Count()) throw EListError("Índice fora da lista: " + std::to_string(index));
    return **FItens.insert(FItens.begin() + index, std::make_unique<NotaFiscal>(FOwner));
}

NotaFiscal& TNotasFiscais::Items(int index) {
    if (index < 0 || index >= Count()) throw EListError("Índice fora da lista: " + std::to_string(index));
    return *FItens[static_cast<size_t>(index)];
}

// Matches by address, not by contents: an equal note that is not an element of this list gives -1.
int TNotasFiscais::IndexOf(const NotaFiscal& nota) const {
    for (size_t i = 0; i < FItens.size(); ++i)
        if (FItens[i].get() == &nota) return static_cast<int>(i);
    return -1;
}

void TNotasFiscais::GerarNFe() {
    for (auto& nota : FItens) nota->Gerar();
}

void TNotasFiscais::Assinar() {
    for (auto& nota : FItens) nota->Assinar();
}

void TNotasFiscais::Validar() {
    for (auto& nota : FItens) nota->Validar();
}

bool TNotasFiscais::VerificarAssinatura(std::string& erros) {
    // An empty list replaces erros with the message instead of appending to it.
    if (FItens.empty()) {
        erros = "Nenhuma " + FOwner.GetNomeModeloDFe() + " carregada";
        return false;
    }
    bool ok = true;
    for (auto& nota : FItens) {
        if (nota->VerificarAssinatura()) continue;
        ok = false;
        erros += nota->ErroValidacao + "\r\n";
    }
    return ok;
}

bool TNotasFiscais::ValidarRegrasdeNegocios(std::string& erros) {
    bool ok = true;
    for (auto& nota : FItens) {
        if (nota->ValidarRegrasdeNegocios()) continue;
        ok = false;
        // The search covers everything in erros, including text present before the call. An empty
        // message is found at position 0, so it is never appended.
        if (erros.find(nota->ErroRegrasdeNegocios) == std::string::npos) erros += nota->ErroRegrasdeNegocios + "\r\n";
    }
    return ok;
}

bool TNotasFiscais::LoadFromFile(const std::string& CaminhoArquivo, bool AGerarNFe) {
    std::ifstream in(CaminhoArquivo, std::ios::binary);
    if (!in) throw Exception("Não foi possível abrir o arquivo " + CaminhoArquivo + ": " + std::strerror(errno));
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string texto = SemBOM(bytes.str());
    // A declaration is added when missing; LoadFromString strips it again after checking the
    // encoding.
    if (ObterDeclaracaoXML(texto).empty()) texto = AdicionarDeclaracaoXML(texto);
    // Only notes appended by this call get this path as NomeArq; notes already in the list keep
    // theirs.
    const size_t antes = FItens.size();
    const bool ok = LoadFromString(texto, AGerarNFe);
    for (size_t i = antes; i < FItens.size(); ++i) FItens[i]->NomeArq = CaminhoArquivo;
    return ok;
}

bool TNotasFiscais::LoadFromStream(std::istream& AStream, bool AGerarNFe) {
    // Clears flags left by earlier reads so the seek works; the stream is read from its start.
    AStream.clear();
    AStream.seekg(0);
    std::stringstream bytes;
    bytes << AStream.rdbuf();
    return LoadFromString(bytes.str(), AGerarNFe);
}

bool TNotasFiscais::LoadFromString(const std::string& AXMLString, bool AGerarNFe) {
    std::string resto = fiscstr::Trim(AXMLString);
    resto = SemBOM(resto);
    if (XmlEhUTF8(resto)) resto = DecodificarXMLUTF8(resto);
    resto = RemoverDeclaracaoXML(resto);
    // Each pass takes one document and drops it and everything before it.
    // "<NFe>A</NFe><NFe>B</NFe>" yields A, then B, leaving empty text and two new notes.
    while (resto.find("</NFe>") != std::string::npos) {
        const std::string documento = ProximoDocumento(resto);
        if (documento.empty()) break;
        resto = fiscstr::Trim(resto.substr(resto.find(documento) + documento.size()));
        NotaFiscal& nota = Add();
        nota.LerXML(documento);
        if (AGerarNFe) nota.GerarXML();
    }
    // Notes loaded by earlier calls count, so this is true even when this text added none.
    return Count() > 0;
}

bool TNotasFiscais::GravarXML(const std::string& PathNomeArquivo) {
    const std::filesystem::path caminho(PathNomeArquivo);
    bool ok = true;
    for (size_t i = 0; ok && i < FItens.size(); ++i)
        ok = FItens[i]->GravarXML(caminho.filename().string(), caminho.parent_path().string());
    return ok;
}

bool TNotasFiscais::GravarTXT(const std::string& PathNomeArquivo) {
    std::filesystem::path arquivo(PathNomeArquivo);
    if (PathNomeArquivo.empty())
        arquivo = std::filesystem::path(FOwner.Configuracoes().Arquivos().PathSalvar()) / "NFe.TXT";
    if (arquivo.has_parent_path()) CriarPastas(arquivo.parent_path());
    // Each document's text is empty: only the header line is left.
    TGerador gerador;
    gerador.ArquivoFormatoTXT = "NOTA FISCAL|" + std::to_string(Count());
    return gerador.SalvarArquivo(arquivo.string(), fgTXT);
}

TFiscDFeDANFe& TNotasFiscais::DANFE() const {
    // Every print method comes through here, so each one raises this when the owner has no linked
    // layout.
    if (!FOwner.DANFE()) throw EFiscNFeException("Componente DANFE não associado.");
    return *FOwner.DANFE();
}

void TNotasFiscais::Imprimir() { DANFE().ImprimirDANFE(); }
void TNotasFiscais::ImprimirCancelado() { DANFE().ImprimirDANFECancelado(); }
void TNotasFiscais::ImprimirResumido() { DANFE().ImprimirDANFEResumido(); }
void TNotasFiscais::ImprimirPDF() { DANFE().ImprimirDANFEPDF(); }
void TNotasFiscais::ImprimirPDF(std::ostream& stream) { DANFE().ImprimirDANFEPDF(stream); }
void TNotasFiscais::ImprimirResumidoPDF() { DANFE().ImprimirDANFEResumidoPDF(); }
void TNotasFiscais::ImprimirResumidoPDF(std::ostream& stream) { DANFE().ImprimirDANFEResumidoPDF(stream); }
