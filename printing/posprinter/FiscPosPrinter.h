#pragma once
// The POS (thermal receipt) printer: prints text written in a small tag
// language. The text is converted to the printer's code page, the tag parser
// replaces every tag by the bytes of the selected command set, and the bytes
// go out through the printer's port.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "printing/device/FiscDevice.h"
#include "printing/posprinter/FiscPosConfig.h"
#include "printing/posprinter/FiscPosPrinterClass.h"
#include "printing/posprinter/FiscPosTipos.h"
#include "printing/posprinter/FiscTagProcessor.h"

class TFiscPosPrinter {
public:
    TFiscPosPrinter();
    ~TFiscPosPrinter();
    TFiscPosPrinter(const TFiscPosPrinter&) = delete;
    TFiscPosPrinter& operator=(const TFiscPosPrinter&) = delete;

    // ---- settings
    TFiscPosPrinterModelo Modelo() const { return FModelo; }
    void SetModelo(TFiscPosPrinterModelo AValue);
    // A command set of the caller's, which stays the caller's.
    void SetModeloExterno(TFiscPosPrinterClass* AValue);
    std::string Porta() const { return FDevice.Porta(); }
    void SetPorta(const std::string& APorta) { FDevice.SetPorta(APorta); }
    TFiscDevice& Device() { return FDevice; }

    TFiscPosPaginaCodigo PaginaDeCodigo = TFiscPosPaginaCodigo::pc850;
    int ColunasFonteNormal = 48;
    std::uint8_t EspacoEntreLinhas = 0;
    TFiscECFConfigBarras ConfigBarras;
    TFiscConfigQRCode ConfigQRCode;
    TFiscConfigLogo ConfigLogo;
    TFiscConfigGaveta ConfigGaveta;
    TFiscConfigModoPagina ConfigModoPagina;
    int LinhasEntreCupons = 0;
    bool CortaPapel = true;
    TFiscPosTipoCorte TipoCorte = TFiscPosTipoCorte::ctTotal;
    bool TraduzirTags() const { return FTagProcessor.TraduzirTags; }
    void SetTraduzirTags(bool v) { FTagProcessor.TraduzirTags = v; }
    bool IgnorarTags() const { return FTagProcessor.IgnorarTags; }
    void SetIgnorarTags(bool v) { FTagProcessor.IgnorarTags = v; }
    int LinhasBuffer = 0;
    bool ControlePorta = false;
    bool VerificarImpressora = false;
    TFiscGravarLog OnGravarLog;
    std::string ArqLOG;
    // Receives the bytes to send; setting Tratado means the handler sent them itself.
    TFiscGravarLog OnEnviarStringDevice;
    // Keeps the current OnEnviarStringDevice as the printer's own, the one
    // restored when an external command set is replaced (which restores an
    // empty handler when this was never called).
    void Loaded() { FOnEnviarPadrao = OnEnviarStringDevice; }

    // ---- state
    bool Ativo() const { return FAtivo; }
    void SetAtivo(bool v) {
        if (v != FAtivo) v ? Ativar() : Desativar();
    }
    TFiscPosPrinterClass& PosPrinter() { return *FPosPrinterClass; }
    TFiscTagProcessor& TagProcessor() { return FTagProcessor; }
    const std::vector<std::string>& TagsNaoSuportadas() const { return FPosPrinterClass->TagsNaoSuportadas; }
    int Colunas() const;
    int ColunasFonteCondensada() const;
    int ColunasFonteExpandida() const;
    TFiscPosFonte FonteStatus{TFiscPosTipoFonte::ftNormal};
    TFiscPosTipoAlinhamento Alinhamento = TFiscPosTipoAlinhamento::alEsquerda;
    bool Inicializada() const { return FInicializada; }
    bool ModoPagina() const { return FModoPagina; }

    // ---- the lines waiting to be printed
    void BufferAdd(const std::string& linha);
    const std::vector<std::string>& Buffer() const { return FBuffer; }

    // ---- printing
    void Ativar();
    void Desativar();
    void Imprimir(const std::string& AString = "", bool PulaLinha = false, bool DecodificarTags = true,
                  bool CodificarPagina = true, int Copias = 1);
    void ImprimirLinha(const std::string& AString);
    void ImprimirCmd(const std::string& AString);
    void GravarLog(const std::string& AString, bool Traduz = false, bool AdicionaTempo = true);
    void RetornarTags(std::vector<std::string>& AStringList, bool IncluiAjuda = true) const;
    // The printed text converted to the code page (without tags).
    std::string CodificarPaginaDeCodigo(const std::string& ATexto) const;
    std::string AjustarCodBarras(const std::string& ABarCode, const std::string& ABarCodeTag) const;

    // ---- direct operations
    void AbrirGaveta(int NumGaveta = 1);
    void CortarPapel(bool Parcial = false);
    void PularLinhas(int NumLinhas = 0);
    void Zerar();
    void Inicializar();
    void Reset();
    void ImprimirImagemStream(const std::string& ABMPStream);
    void ImprimirImagemArquivo(const std::string& ArquivoBMP);
    void ImprimirImagemRasterStr(const std::string& ARasterStr, int AWidth, int AHeight);
    void ImprimirLogo(int AKC1 = -1, int AKC2 = -1, int AFatorX = -1, int AFatorY = -1);
    void GravarLogoStream(const std::string& ABMPStream, int AKC1 = -1, int AKC2 = -1);
    void GravarLogoArquivo(const std::string& ArquivoBMP, int AKC1 = -1, int AKC2 = -1);
    void ApagarLogo(int AKC1 = -1, int AKC2 = -1);
    void ImprimirTags();

    TFiscPosPrinterStatus LerStatusImpressora(int Tentativas = 1);
    std::string LerInfoImpressora();
    int TemGuilhotina();
    int TemCheque();
    int TemAutenticacao();
    int TemMICR();
    bool PodeLerDaPorta() const;
    std::string TxRx(const std::string& ACmd, int BytesToRead = 1, int ATimeOut = 500, bool WaitForTerminator = false);
    static bool ValidaLogoBmp(const std::string& APathLogo);
    int CalcularAlturaTexto(int ALinhas) const;
    int CalcularLinhasAltura(int AAltura) const;
    static int CalcularAlturaQRCodeAlfaNumM(const std::string& QRCodeData);
    std::string ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura, int ALargura, int ADirecao) const;

private:
    void RegistrarTags();
    void OnTraduzirTag(const std::string& ATag, std::string& TagTraduzida);
    void OnTraduzirTagBloco(const std::string& ATag, const std::string& ConteudoBloco, std::string& BlocoTraduzido);
    std::string TraduzirSimples(const std::string& tag);
    std::string TraduzirBloco(const std::string& tag, const std::string& conteudo);
    std::string TraduzirImagem(const std::string& conteudo);
    void AtualizarEstado(const std::string& tag);
    void VerificarBuffer();
    void EnviarStringDevice(std::string AString);
    void ComPortaAberta(const std::function<void()>& acao);
    void LerCapacidades();
    void InstalarPonte();

    TFiscDevice FDevice;
    TFiscTagProcessor FTagProcessor;
    std::unique_ptr<TFiscPosPrinterClass> FProprio;  // the object this printer made
    TFiscPosPrinterClass* FPosPrinterClass = nullptr;
    TFiscPosPrinterClass* FExterno = nullptr;
    TFiscGravarLog FOnEnviarPadrao;
    TFiscPosPrinterModelo FModelo = TFiscPosPrinterModelo::ppTexto;
    std::vector<std::string> FBuffer;
    bool FAtivo = false;
    bool FInicializada = false;
    bool FModoPagina = false;
    int FTemGuilhotina = -2, FTemCheque = -2, FTemAutenticacao = -2, FTemMICR = -2;
    TFiscArquivoLog FLog;
};
