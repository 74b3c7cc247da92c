#pragma once
// The page design of the NFC-e receipt on an 80 mm roll, made for one run:
// the sale receipt (header, items, totals, payments, consultation, consumer,
// fiscal messages, QR code, foot) or the cancelled-document receipt.
#include <memory>
#include <string>

#include "fiscal/model/FiscNFe.Classes.h"
#include "platform/report/Report.h"
#include "platform/report/ReportMemSource.h"

class TFiscNFeDANFCeReport;

class TFiscNFeDANFCePagina {
public:
    TFiscNFeDANFCePagina(const TFiscNFeDANFCeReport& componente, const TNFe& nfe, bool cancelamento,
                         bool resumido);
    TReport& Relatorio() { return FReport; }

private:
    // Bands of the sale receipt.
    void Cabecalho();
    void Itens();
    void TotaisEPagamentos();
    void Consulta();
    void Consumidor();
    void MensagemFiscal();
    void QRCode();
    void QRLateral();
    void Rodape();
    // Bands of the cancelled-document receipt.
    void CabecalhoCancelamento();
    void CancelamentoCorpo();

    // One centred memo as tall as its text.
    TReportBand& Memo(const std::string& texto, const QFont& fonte, int alinhamento = Qt::AlignHCenter);
    // A centred line kept whole: its font made smaller (not below 5 points)
    // until it fits; one that does not fit even then is broken into lines.
    void MemoEmUmaLinha(const std::string& texto, const QFont& fonte);

    // Texts.
    std::string LinhaEndereco() const;
    std::string LinhaConsumidor() const;
    std::string EnderecoConsumidor() const;
    std::string NumeroSerieData(bool separados) const;
    std::string TextoVia() const;
    std::string LinhasMensagemFiscal() const;
    std::string LinhasContingencia() const;
    std::string LinhasProtocolo() const;
    std::string TextoChave() const;
    std::string TextoQRCode() const;
    std::string UrlConsulta() const;
    std::string Observacoes() const;
    std::string LinhaTributos() const;
    std::string LinhaItem1(int i) const;
    std::string LinhaCheia(const std::string& inicio, const std::string& desc, const std::string& fim) const;
    std::string LinhaItem2(int i) const;
    bool Homologacao() const;
    bool Contingencia() const;
    bool SemProtocolo() const;

    const TFiscNFeDANFCeReport& C;
    const TNFe& N;
    bool FResumido;
    double W;  // printable width, mm
    TReport FReport;
    TReportMemSource FItens{{"i"}};
    TReportMemSource FPagamentos{{"i"}};
};
