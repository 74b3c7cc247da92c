/*
 * Drives the POS printer. SetModelo and SetModeloExterno choose the command set that
 * FPosPrinterClass points at, which is either owned through FProprio or belongs to the caller.
 * Imprimir joins the buffered lines, converts the code page, normalizes line breaks and lets the
 * tag processor call back into the current set. EnviarStringDevice then prepends the set's
 * initialization once and writes through the device or the OnEnviarStringDevice handler. Ativar
 * and Desativar open and close the device and reset the capability flags.
 */
#include "printing/posprinter/FiscPosPrinter.h"

#include <algorithm>

#include "fiscal/base/FiscStrUtil.h"
#include "platform/Utf8.h"
#include "printing/device/FiscDeviceWinUSB.h"
#include "printing/posprinter/FiscEscBematech.h"
#include "printing/posprinter/FiscEscCustomPos.h"
#include "printing/posprinter/FiscEscDaruma.h"
#include "printing/posprinter/FiscEscGPrinter.h"
#include "printing/posprinter/FiscEscPosEpson.h"
#include "printing/posprinter/FiscEscSunmi.h"

namespace {

// Both tables are indexed by the enum's integer value, so their order must follow the enum
// declarations.
const char* const NomesModelo[] = {"ppTexto",     "ppEscPosEpson", "ppEscBematech", "ppEscDaruma", "ppEscVox",
                                   "ppEscDiebold", "ppEscEpsonP2", "ppCustomPos",   "ppEscPosStar", "ppEscZJiang",
                                   "ppEscGPrinter", "ppEscDatecs", "ppEscSunmi",    "ppExterno"};
const char* const NomesStatus[] = {"stErro",        "stApenasEscrita", "stPoucoPapel", "stSemPapel", "stGavetaAberta",
                                   "stImprimindo",  "stOffLine",       "stTampaAberta", "stErroLeitura", "stSlip",
                                   "stMICR",        "stAguardandoSlip", "stTOF",        "stBOF"};

std::unique_ptr<TFiscPosPrinterClass> TextoPuro(TFiscPosPrinter& p) {
    auto t = std::make_unique<TFiscPosPrinterClass>(p);
    // Ratios of 1.0 make the condensed and expanded column counts equal the normal count.
    t->RazaoColunaFonte = {1.0, 1.0};
    return t;
}

// Windows-1252 accented letters without their accents (the pcNone page).
char SemAcento(unsigned char c) {
    static const char* const tabela =
        "AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbB"   // C0..DF (Ø is a zero)
        "aaaaaaaceeeeiiiionooooo/0uuuuyby";  // E0..FF (ø too)
    return c >= 0xC0 ? tabela[c - 0xC0] : char(c);
}

std::string Banner(const std::string& titulo) {
    std::string linha(80, '-');
    return "\r\n" + linha + "\r\n" + titulo + " - " + DataHoraLog(true) + "\r\n";
}

} // namespace

std::string NomeModelo(TFiscPosPrinterModelo m) { return NomesModelo[int(m)]; }
std::string NomeStatus(TFiscPosTipoStatus s) { return NomesStatus[int(s)]; }

TFiscPosPrinter::TFiscPosPrinter() {
    // A 300 ms device timeout applies until the caller changes it.
    FDevice.SetTimeOutMilissegundos(300);
    FDevice.DeviceUSB().API.HardwareType = TFiscUSBHardwareType::htPOSPrinter;
    FProprio = TextoPuro(*this);
    FPosPrinterClass = FProprio.get();
    RegistrarTags();
    // The callbacks capture this, so the tag processor always answers for this printer and for
    // whichever command set is current when a tag is read.
    FTagProcessor.OnTraduzirTag = [this](const std::string& t, std::string& r) { OnTraduzirTag(t, r); };
    FTagProcessor.OnTraduzirTagBloco = [this](const std::string& t, const std::string& c, std::string& r) {
        OnTraduzirTagBloco(t, c, r);
    };
    FTagProcessor.OnAdicionarBlocoResposta = [this](const std::string& c) {
        FPosPrinterClass->AdicionarBlocoResposta(c);
    };
}

TFiscPosPrinter::~TFiscPosPrinter() = default;

int TFiscPosPrinter::ColunasFonteCondensada() const {
    // The result is truncated toward zero by the int conversion.
    return int(ColunasFonteNormal / FPosPrinterClass->RazaoColunaFonte.Condensada);
}
int TFiscPosPrinter::ColunasFonteExpandida() const {
    return int(ColunasFonteNormal / FPosPrinterClass->RazaoColunaFonte.Expandida);
}
int TFiscPosPrinter::Colunas() const {
    // When both condensed and expanded are set, condensed decides the column count.
    if (FonteStatus.Contem(TFiscPosTipoFonte::ftCondensado)) return ColunasFonteCondensada();
    if (FonteStatus.Contem(TFiscPosTipoFonte::ftExpandido)) return ColunasFonteExpandida();
    return ColunasFonteNormal;
}

void TFiscPosPrinter::GravarLog(const std::string& AString, bool Traduz, bool AdicionaTempo) {
    if (ArqLOG.empty() && !OnGravarLog) return;
    std::string linha = Traduz ? BytesLegiveis(AString) : AString;
    bool tratado = false;
    // A handler that sets tratado stops the write to ArqLOG.
    if (OnGravarLog) OnGravarLog(linha, tratado);
    if (!tratado && !ArqLOG.empty()) FLog.Anexar(ArqLOG, AdicionaTempo ? "-- " + DataHoraLog() + " - " + linha : linha);
}

void TFiscPosPrinter::SetModelo(TFiscPosPrinterModelo AValue) {
    if (AValue == FModelo) return;
    // The device is closed before the set changes, so the next Ativar configures the new set.
    if (FAtivo) Desativar();
    GravarLog("SetModelo(" + NomeModelo(AValue) + ")");
    // This check runs after deactivation and logging, so a failure leaves the printer inactive
    // with its old model.
    if (AValue == TFiscPosPrinterModelo::ppExterno && !FExterno)
        throw EPosPrinterException("Nenhum Modelo Externo atribuído");
    // Leaving an external command set: the transmission handler it may have
    // installed gives way to the one the printer was set up with.
    if (!FProprio) OnEnviarStringDevice = FOnEnviarPadrao;
    switch (AValue) {
    case TFiscPosPrinterModelo::ppEscPosEpson: FProprio = std::make_unique<TFiscEscPosEpson>(*this); break;
    case TFiscPosPrinterModelo::ppEscBematech: FProprio = std::make_unique<TFiscEscBematech>(*this); break;
    case TFiscPosPrinterModelo::ppEscDaruma: FProprio = std::make_unique<TFiscEscDaruma>(*this); break;
    case TFiscPosPrinterModelo::ppCustomPos: FProprio = std::make_unique<TFiscEscCustomPos>(*this); break;
    case TFiscPosPrinterModelo::ppEscGPrinter: FProprio = std::make_unique<TFiscEscGPrinter>(*this); break;
    case TFiscPosPrinterModelo::ppEscSunmi: FProprio = std::make_unique<TFiscEscSunmi>(*this); break;
    case TFiscPosPrinterModelo::ppExterno: FProprio.reset(); break;
    default: FProprio = TextoPuro(*this);
    }
    // FProprio is empty only for ppExterno, which then points at the caller's object.
    FPosPrinterClass = FProprio ? FProprio.get() : FExterno;
    FModelo = AValue;
}

void TFiscPosPrinter::SetModeloExterno(TFiscPosPrinterClass* AValue) {
    // Returns early when the same external set is already in use, or when both old and new are
    // null.
    if (AValue == FExterno && (AValue == nullptr || FPosPrinterClass == AValue)) return;
    GravarLog("SetModeloExterno()");
    FExterno = AValue;
    if (!AValue) {
        FModelo = TFiscPosPrinterModelo::ppExterno;  // so that the change below takes effect
        SetModelo(TFiscPosPrinterModelo::ppTexto);
        return;
    }
    // The owned set is destroyed, and the caller's set is configured in its place without
    // deactivating the device.
    FProprio.reset();
    FPosPrinterClass = AValue;
    FModelo = TFiscPosPrinterModelo::ppExterno;
    AValue->Configurar();
}

void TFiscPosPrinter::Ativar() {
    if (FAtivo) return;
    std::string b = Banner("ATIVAR") + "  - Modelo.: " + FPosPrinterClass->ModeloStr + "\r\n  - TimeOut: " +
                    std::to_string(FDevice.TimeOutMilissegundos()) + " milissegundos\r\n  - Porta..: " + Porta() +
                    "\r\n  - Tipo...: " + NomeDeviceType(FDevice.DeviceType()).substr(2, 20);
    if (FDevice.IsSerialPort()) b += "\r\n  - Params.: " + FDevice.ParamsString();
    GravarLog(b + "\r\n" + std::string(80, '-') + "\r\n", false, false);
    // For DLL ports this throws, so activation stops before the device is touched.
    InstalarPonte();
    TFiscUSBHardwareType tipo = TFiscUSBHardwareType::htPOSPrinter;
    int protocolo = 0;
    FDevice.DetectarTipoEProtocoloDispositivoUSB(tipo, protocolo);
    if (int(tipo) > int(TFiscUSBHardwareType::htPOSPrinter))
        throw EPosPrinterException("Porta: " + Porta() + " não está conectada a uma Impressora");
    // A USB protocol number inside the model enum's range switches the model; 0 or an out-of-range
    // value keeps the current one.
    if (protocolo > 0 && protocolo <= int(TFiscPosPrinterModelo::ppExterno))
        SetModelo(TFiscPosPrinterModelo(protocolo));
    FDevice.Ativar();
    FAtivo = true;
    // Configurar runs only once the device is open, and the capabilities are reset to -2 so they
    // are read again.
    FPosPrinterClass->Configurar();
    FInicializada = false;
    FTemGuilhotina = FTemCheque = FTemAutenticacao = FTemMICR = -2;
}

void TFiscPosPrinter::InstalarPonte() {
    // No vendor printing library is supported: a "DLL" port says so.
    if (!FDevice.IsDLLPort()) return;
    std::string porta = Porta();
    size_t p = porta.find(':');
    // Example: port "DLL: abc" gives brand "ABC"; a port with no ':' or nothing after it gives the
    // generic message. Either way a DLL port throws.
    std::string marca = p == std::string::npos ? std::string() : fiscstr::Upper(fiscstr::Trim(porta.substr(p + 1)));
    if (marca.empty()) throw EPosPrinterException("Nenhuma biblioteca de modo USB encontrada");
    throw EPosPrinterException("Marca " + marca + ", não tem suporte em modo USB");
}

void TFiscPosPrinter::Desativar() {
    if (!FAtivo) return;
    GravarLog(Banner("DESATIVAR") + std::string(80, '-') + "\r\n", false, false);
    FDevice.Desativar();
    FAtivo = false;
    FInicializada = false;
    FTemGuilhotina = FTemCheque = FTemAutenticacao = FTemMICR = -2;
}

void TFiscPosPrinter::BufferAdd(const std::string& linha) {
    FBuffer.push_back(linha);
    VerificarBuffer();
}

void TFiscPosPrinter::VerificarBuffer() {
    // Example: with LinhasBuffer 3, adding the fourth line flushes all four through Imprimir("").
    // Zero or a negative value never flushes here.
    if (LinhasBuffer <= 0 || int(FBuffer.size()) <= LinhasBuffer) return;
    GravarLog("Esvaziando Buffer: " + std::to_string(FBuffer.size()) + " linhas");
    Imprimir("");
}

std::string TFiscPosPrinter::CodificarPaginaDeCodigo(const std::string& ATexto) const {
    switch (PaginaDeCodigo) {
    // Every page treats the input as Windows-1252. For pcUTF8 the result is UTF-8.
    case TFiscPosPaginaCodigo::pcUTF8: return utf8::FromWin1252(ATexto);
    case TFiscPosPaginaCodigo::pc437: return utf8::ToCodePage(utf8::FromWin1252(ATexto), "CP437");
    case TFiscPosPaginaCodigo::pc850: return utf8::ToCodePage(utf8::FromWin1252(ATexto), "CP850");
    case TFiscPosPaginaCodigo::pc852: return utf8::ToCodePage(utf8::FromWin1252(ATexto), "CP852");
    case TFiscPosPaginaCodigo::pc860: return utf8::ToCodePage(utf8::FromWin1252(ATexto), "CP860");
    case TFiscPosPaginaCodigo::pc1252: return utf8::ToWin1252(utf8::FromWin1252(ATexto), "?");
    case TFiscPosPaginaCodigo::pcNone: break;
    }
    // pcNone: characters missing from 1252 become '?', accents are stripped, and then anything
    // other than backspace, LF, CR or printable ASCII becomes a space.
    std::string r = utf8::ToWin1252(utf8::FromWin1252(ATexto), "?");
    for (char& c : r) {
        unsigned char u = static_cast<unsigned char>(SemAcento(static_cast<unsigned char>(c)));
        c = u == 0x08 || u == 0x0A || u == 0x0D || (u >= 0x20 && u <= 0x7E) ? char(u) : ' ';
    }
    return r;
}

void TFiscPosPrinter::Imprimir(const std::string& AString, bool PulaLinha, bool DecodificarTags,
                               bool CodificarPagina, int Copias) {
    // The buffer is taken before the checks, so the buffered lines leave FBuffer even if a check
    // below throws.
    std::vector<std::string> buffer = std::move(FBuffer);
    FBuffer.clear();
    if (!FAtivo && !ControlePorta) throw EPosPrinterException("Não está Ativo");
    // An inactive printer is activated automatically only when ControlePorta is set, as the line
    // above enforces.
    if (!FAtivo) Ativar();
    if (VerificarImpressora) {
        TFiscPosPrinterStatus s = LerStatusImpressora(1);
        using S = TFiscPosTipoStatus;
        if (s.Contem(S::stTampaAberta)) throw EPosPrinterException("Impressora com Tampa Aberta");
        if (s.Contem(S::stSemPapel)) throw EPosPrinterException("Impressora Sem Papel");
        if (s.Contem(S::stOffLine)) throw EPosPrinterException("Impressora Desligada");
        if (s.Contem(S::stErro)) throw EPosPrinterException("Impressora em Erro");
    }
    const std::string& lf = FPosPrinterClass->Cmd.PuloDeLinha;
    std::string texto;
    // Buffered lines are joined by the set's line feed and AString follows the last one without a
    // separator.
    for (size_t i = 0; i < buffer.size(); ++i) texto += (i ? lf : "") + buffer[i];
    texto += AString;
    GravarLog("Imprimir, Copias:" + std::to_string(Copias) + ", DecodificarTags:" + (DecodificarTags ? "SIM" : "NAO") +
              ", TraduzirTags:" + (TraduzirTags() ? "SIM" : "NAO"));
    // The log receives the text before any code-page conversion.
    GravarLog(texto, true);
    if (CodificarPagina) texto = CodificarPaginaDeCodigo(texto);
    // "\r\n" is replaced first so that a pair becomes a single break. Example with lf "\n":
    // "a\r\nb\rc" becomes "a\nb\nc".
    if (lf != "\r\n") texto = fiscstr::ReplaceAll(texto, "\r\n", lf);
    if (lf != "\r") texto = fiscstr::ReplaceAll(texto, "\r", lf);
    if (lf != "\n") texto = fiscstr::ReplaceAll(texto, "\n", lf);
    if (PulaLinha) texto += lf;
    // Tags are decoded after code-page conversion, so the command bytes the set inserts are not
    // converted.
    if (DecodificarTags) {
        FPosPrinterClass->AntesDecodificar(texto);
        texto = FTagProcessor.DecodificarTagsFormatacao(texto);
        FPosPrinterClass->DepoisDecodificar(texto);
    }
    // A Copias of zero or less sends nothing.
    for (int i = 0; i < Copias; ++i) EnviarStringDevice(texto);
}

void TFiscPosPrinter::ImprimirLinha(const std::string& AString) { Imprimir(AString, true); }

void TFiscPosPrinter::ImprimirCmd(const std::string& AString) {
    // Flushing first keeps buffered text ahead of the command. The command bytes skip tag decoding
    // and code-page conversion.
    if (!FBuffer.empty()) Imprimir("");
    if (!AString.empty()) EnviarStringDevice(AString);
}

void TFiscPosPrinter::EnviarStringDevice(std::string AString) {
    if (AString.empty()) return;
    bool controlar = ControlePorta;
    try {
        if (!FDevice.Ativo()) {
            GravarLog("Ativando a porta: " + Porta());
            FDevice.Ativar();
        }
        if (!FInicializada) {
            std::string inicio = FPosPrinterClass->ComandoInicializa();
            // An empty init command, or a string that already contains it, marks the printer
            // initialized without prepending anything.
            if (inicio.empty() || AString.find(inicio) != std::string::npos)
                FInicializada = true;
            else if (AString != FPosPrinterClass->Cmd.Zera) {
                GravarLog("EnviarStringDevice - Inicializando: " + BytesLegiveis(inicio));
                AString = inicio + AString;
                FInicializada = true;
            }
        }
        bool tratado = false;
        // A handler that sets tratado replaces the device write entirely.
        if (OnEnviarStringDevice) OnEnviarStringDevice(AString, tratado);
        if (tratado)
            GravarLog("OnEnviarStringDevice(" + BytesLegiveis(AString) + ")");
        else {
            GravarLog("EnviarStringDevice(" + BytesLegiveis(AString) + ")");
            FDevice.EnviaString(AString);
        }
    } catch (...) {
        // With ControlePorta the port is closed after every send, even a failed one, and the error
        // is rethrown.
        if (controlar && FDevice.Ativo()) {
            GravarLog("Desativando a porta: " + Porta());
            FDevice.Desativar();
            // Non-serial ports lose the initialized state when closed, so their next send is
            // initialized again.
            if (!FDevice.IsSerialPort()) FInicializada = false;
        }
        throw;
    }
    if (controlar && FDevice.Ativo()) {
        GravarLog("Desativando a porta: " + Porta());
        FDevice.Desativar();
        if (!FDevice.IsSerialPort()) FInicializada = false;
    }
}
