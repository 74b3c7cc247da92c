// Operations that send one command straight to the printer, and the reading
// of its status and identity.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "fiscal/base/FiscStrUtil.h"
#include "printing/posprinter/FiscPosPrinter.h"

namespace {

// Blocks the calling thread for the given number of milliseconds.
void Pausa(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int InfoInteiro(const TFiscPosPrinterClass& s, const char* nome) {
    try {
        // A missing or non-numeric value counts as 0, because the exceptions from stoi are caught.
        // stoi skips leading spaces and stops at the first non-digit, so "12abc" gives 12.
        return std::stoi(s.InfoValor(nome));
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

void TFiscPosPrinter::AbrirGaveta(int NumGaveta) {
    GravarLog("AbrirGaveta");
    ImprimirCmd(FPosPrinterClass->ComandoGaveta(NumGaveta));
    // The call blocks for 500 ms after the drawer command is queued, and CortarPapel does the same
    // after a cut.
    Pausa(500);
}

void TFiscPosPrinter::CortarPapel(bool Parcial) {
    GravarLog(std::string("CortarPapel(") + (Parcial ? "Parcial" : "Total") + ")");
    ImprimirCmd(Parcial ? FPosPrinterClass->Cmd.CorteParcial : FPosPrinterClass->Cmd.CorteTotal);
    Pausa(500);
}

void TFiscPosPrinter::PularLinhas(int NumLinhas) {
    GravarLog("PularLinhas(" + std::to_string(NumLinhas) + ")");
    // A count of zero means the configured LinhasEntreCupons, not zero lines.
    ImprimirCmd(FPosPrinterClass->ComandoPuloLinhas(NumLinhas == 0 ? LinhasEntreCupons : NumLinhas));
}

void TFiscPosPrinter::Zerar() {
    GravarLog("Zerar");
    ImprimirCmd(FPosPrinterClass->Cmd.Zera);
    // The flag and the fonts are cleared before Inicializar sends the spacing and code-page
    // commands again. Afterwards the tracked state matches a freshly reset and reinitialised
    // printer.
    FInicializada = false;
    FonteStatus = {TFiscPosTipoFonte::ftNormal};
    Inicializar();
}

void TFiscPosPrinter::Inicializar() {
    GravarLog("Inicializar");
    FInicializada = true;  // the command itself is the initialisation: no prefix
    ImprimirCmd(FPosPrinterClass->ComandoInicializa());
}

void TFiscPosPrinter::Reset() {
    GravarLog("Reset");
    ImprimirCmd(FPosPrinterClass->Cmd.Zera);
    FInicializada = false;
    // Unlike Zerar, Reset keeps the Font B flag and does not reinitialise, so FInicializada stays
    // false.
    bool b = FonteStatus.Contem(TFiscPosTipoFonte::ftFonteB);
    FonteStatus = {TFiscPosTipoFonte::ftNormal};
    if (b) FonteStatus.Incluir(TFiscPosTipoFonte::ftFonteB);
}

void TFiscPosPrinter::ImprimirImagemStream(const std::string& ABMPStream) {
    GravarLog("ImprimirImagemStream( " + std::to_string(ABMPStream.size()) + " bytes )");
    ImprimirCmd(FPosPrinterClass->ComandoImprimirImagemStream(ABMPStream));
}

void TFiscPosPrinter::ImprimirImagemArquivo(const std::string& ArquivoBMP) {
    // Only a monochrome BMP passes this check; anything else is logged and no bytes are sent.
    if (!ValidaLogoBmp(ArquivoBMP)) {
        GravarLog("ImprimirImagemArquivo( " + ArquivoBMP + " ) é inválido");
        return;
    }
    GravarLog("ImprimirImagemArquivo( " + ArquivoBMP + " )");
    ImprimirCmd(FPosPrinterClass->ComandoImprimirImagemArquivo(ArquivoBMP));
}

void TFiscPosPrinter::ImprimirImagemRasterStr(const std::string& ARasterStr, int AWidth, int AHeight) {
    GravarLog("ImprimirImagemRasterStr( " + std::to_string(ARasterStr.size()) + " bytes, " + std::to_string(AWidth) +
              ", " + std::to_string(AHeight) + " )");
    ImprimirCmd(FPosPrinterClass->ComandoImprimirImagemRasterStr(ARasterStr, AWidth, AHeight));
}

void TFiscPosPrinter::ImprimirLogo(int AKC1, int AKC2, int AFatorX, int AFatorY) {
    GravarLog("ImprimirLogo( " + std::to_string(AKC1) + ", " + std::to_string(AKC2) + ", " + std::to_string(AFatorX) +
              ", " + std::to_string(AFatorY) + " )");
    // A negative argument keeps the stored ConfigLogo value. Other values are cut to one byte, so
    // 300 becomes 44.
    if (AKC1 >= 0) ConfigLogo.KeyCode1 = std::uint8_t(AKC1);
    if (AKC2 >= 0) ConfigLogo.KeyCode2 = std::uint8_t(AKC2);
    if (AFatorX >= 0) ConfigLogo.FatorX = std::uint8_t(AFatorX);
    if (AFatorY >= 0) ConfigLogo.FatorY = std::uint8_t(AFatorY);
    ImprimirCmd(FPosPrinterClass->ComandoLogo());
}

void TFiscPosPrinter::GravarLogoStream(const std::string& ABMPStream, int AKC1, int AKC2) {
    GravarLog("GravarLogoStream( " + std::to_string(ABMPStream.size()) + " bytes, " + std::to_string(AKC1) + ", " +
              std::to_string(AKC2) + " )");
    if (AKC1 >= 0) ConfigLogo.KeyCode1 = std::uint8_t(AKC1);
    if (AKC2 >= 0) ConfigLogo.KeyCode2 = std::uint8_t(AKC2);
    ImprimirCmd(FPosPrinterClass->ComandoGravarLogoStream(ABMPStream));
}

void TFiscPosPrinter::GravarLogoArquivo(const std::string& ArquivoBMP, int AKC1, int AKC2) {
    GravarLog("GravarLogoArquivo( " + ArquivoBMP + ", " + std::to_string(AKC1) + ", " + std::to_string(AKC2) + " )");
    if (AKC1 >= 0) ConfigLogo.KeyCode1 = std::uint8_t(AKC1);
    if (AKC2 >= 0) ConfigLogo.KeyCode2 = std::uint8_t(AKC2);
    ImprimirCmd(FPosPrinterClass->ComandoGravarLogoArquivo(ArquivoBMP));
}

void TFiscPosPrinter::ApagarLogo(int AKC1, int AKC2) {
    GravarLog("ApagarLogo( " + std::to_string(AKC1) + ", " + std::to_string(AKC2) + " )");
    if (AKC1 >= 0) ConfigLogo.KeyCode1 = std::uint8_t(AKC1);
    if (AKC2 >= 0) ConfigLogo.KeyCode2 = std::uint8_t(AKC2);
    ImprimirCmd(FPosPrinterClass->ComandoApagarLogo());
}

void TFiscPosPrinter::ImprimirTags() {
    GravarLog("ImprimirTags");
    std::vector<std::string> linhas;
    RetornarTags(linhas, true);
    // Any text already held in FBuffer is discarded. The tag list is wrapped in ignorar_tags so
    // that the tag names print literally. The printout starts with a reset and condensed font and
    // ends with a full cut.
    FBuffer.clear();
    FBuffer.push_back("</zera><c><ignorar_tags>");
    FBuffer.insert(FBuffer.end(), linhas.begin(), linhas.end());
    FBuffer.push_back("</ignorar_tags>");
    FBuffer.push_back("</corte_total>");
    Imprimir("");
}

bool TFiscPosPrinter::PodeLerDaPorta() const {
    // DeviceType is reached through const_cast because this method is const. File, parallel and
    // raw-printer ports are treated as write-only.
    TFiscDeviceType t = const_cast<TFiscDevice&>(FDevice).DeviceType();
    return t != TFiscDeviceType::dtFile && t != TFiscDeviceType::dtParallel && t != TFiscDeviceType::dtRawPrinter;
}

void TFiscPosPrinter::ComPortaAberta(const std::function<void()>& acao) {
    // The earlier active state is saved so it can be restored on both the normal and the exception
    // path. If the printer was inactive, the whole printer is deactivated again. If it was already
    // active, only the device is closed, and only when ControlePorta is set.
    bool estavaAtivo = FAtivo;
    auto restaurar = [&] {
        if (!estavaAtivo) Desativar();
        else if (ControlePorta && FDevice.Ativo()) FDevice.Desativar();
    };
    try {
        Ativar();
        if (!FDevice.Ativo()) FDevice.Ativar();
        acao();
    } catch (...) {
        restaurar();
        throw;
    }
    restaurar();
}

TFiscPosPrinterStatus TFiscPosPrinter::LerStatusImpressora(int Tentativas) {
    // Values below 1 are raised to 1, so at least one read is always made.
    Tentativas = std::max(Tentativas, 1);
    GravarLog("LerStatusImpressora( " + std::to_string(Tentativas) + " )");
    TFiscPosPrinterStatus r;
    auto registrar = [&] {
        if (r.Vazio()) return;
        std::string linha = "   ";
        // The log line names every status flag up to stBOF that is set, each followed by ", ". An
        // empty status logs nothing.
        for (int i = 0; i <= int(TFiscPosTipoStatus::stBOF); ++i)
            if (r.Contem(TFiscPosTipoStatus(i))) linha += NomeStatus(TFiscPosTipoStatus(i)) + ", ";
        GravarLog(linha);
    };
    if (!PodeLerDaPorta()) {
        // On a write-only port the device is not touched, and the result holds only
        // stApenasEscrita.
        r = {TFiscPosTipoStatus::stApenasEscrita};
        registrar();
        return r;
    }
    try {
        ComPortaAberta([&] {
            for (int i = 0; i < Tentativas; ++i) {
                // The status is cleared before each attempt. The loop stops at the first read
                // without stErroLeitura. If every attempt fails, the last failed result is
                // returned.
                r = {};
                FPosPrinterClass->LerStatus(r);
                if (!r.Contem(TFiscPosTipoStatus::stErroLeitura)) break;
            }
        });
    } catch (...) {
        registrar();
        throw;
    }
    // The drawer flag is flipped after reading, so with an inverted signal a printer that reports
    // the drawer closed is returned as open.
    if (ConfigGaveta.SinalInvertido) r.Alternar(TFiscPosTipoStatus::stGavetaAberta);
    registrar();
    return r;
}

std::string TFiscPosPrinter::LerInfoImpressora() {
    GravarLog("LerInfoImpressora");
    // Unlike LerStatusImpressora, a write-only port raises an exception here instead of returning
    // a placeholder.
    if (!PodeLerDaPorta())
        throw EPosPrinterException("Leitura de Informações não disponível na porta: " +
                                   NomeDeviceType(FDevice.DeviceType()));
    std::string r;
    ComPortaAberta([&] { r = FPosPrinterClass->LerInfo(); });
    if (!r.empty()) GravarLog("   " + BytesLegiveis(r));
    return r;
}

void TFiscPosPrinter::LerCapacidades() {
    if (!PodeLerDaPorta()) {
        // -1 marks "cannot be known" on a write-only port. -2 is the value the TemX accessors test
        // to trigger a read.
        FTemGuilhotina = FTemCheque = FTemAutenticacao = FTemMICR = -1;
        return;
    }
    // The returned text is not used. The capabilities are read afterwards from the command set's
    // Info list.
    LerInfoImpressora();
    FTemGuilhotina = InfoInteiro(*FPosPrinterClass, "Guilhotina");
    FTemCheque = InfoInteiro(*FPosPrinterClass, "Cheque");
    FTemAutenticacao = InfoInteiro(*FPosPrinterClass, "Autenticacao");
    FTemMICR = InfoInteiro(*FPosPrinterClass, " MICR");
}

int TFiscPosPrinter::TemGuilhotina() {
    // The read happens lazily, on the first accessor call that finds -2. A single read fills all
    // four values.
    if (FTemGuilhotina == -2) LerCapacidades();
    return FTemGuilhotina;
}
int TFiscPosPrinter::TemCheque() {
    if (FTemCheque == -2) LerCapacidades();
    return FTemCheque;
}
int TFiscPosPrinter::TemAutenticacao() {
    if (FTemAutenticacao == -2) LerCapacidades();
    return FTemAutenticacao;
}
int TFiscPosPrinter::TemMICR() {
    if (FTemMICR == -2) LerCapacidades();
    return FTemMICR;
}

std::string TFiscPosPrinter::TxRx(const std::string& ACmd, int BytesToRead, int ATimeOut, bool WaitForTerminator) {
    // Pending input is cleared first, so stale bytes are not taken as the reply.
    FDevice.Limpar();
    GravarLog("TX -> " + BytesLegiveis(ACmd));
    int prazo = ATimeOut;
    // A timeout of 0 means the device's own timeout, raised to at least 1500 ms on a TCP port.
    if (prazo == 0) {
        prazo = FDevice.TimeOutMilissegundos();
        if (FDevice.IsTCPPort()) prazo = std::max(prazo, 1500);
    }
    int intervalo = FDevice.SendBytesInterval;
    std::string r;
    try {
        if (!ACmd.empty()) {
            // The inter-byte interval is set to 0 while the command is sent, then restored on both
            // the normal and the exception path.
            FDevice.SendBytesInterval = 0;
            FDevice.EnviaString(ACmd);
            Pausa(10);
        }
        // When WaitForTerminator is true, BytesToRead is used as the terminator byte: 13 reads up
        // to '\r'. Otherwise it is the number of bytes to read.
        r = WaitForTerminator ? FDevice.LeString(prazo, 0, std::string(1, char(BytesToRead)))
                              : FDevice.LeString(prazo, BytesToRead, "");
    } catch (...) {
        FDevice.SendBytesInterval = intervalo;
        throw;
    }
    FDevice.SendBytesInterval = intervalo;
    GravarLog("RX <- " + BytesLegiveis(r));
    return r;
}

bool TFiscPosPrinter::ValidaLogoBmp(const std::string& APathLogo) {
    std::string nome = fiscstr::Trim(APathLogo);
    if (nome.empty()) return false;
    std::ifstream f(nome, std::ios::binary);
    char cab[30] = {};
    // A file shorter than 30 header bytes fails. The check then needs "BM" and little-endian
    // 16-bit values at offsets 26 and 28. These are the BMP planes and bits-per-pixel fields, and
    // both must be 1, which means monochrome.
    if (!f.read(cab, sizeof cab)) return false;
    auto u16 = [&](int p) { return std::uint8_t(cab[p]) | std::uint8_t(cab[p + 1]) << 8; };
    return cab[0] == 'B' && cab[1] == 'M' && u16(26) == 1 && u16(28) == 1;
}

int TFiscPosPrinter::CalcularAlturaTexto(int ALinhas) const {
    // Height is lines × (spacing + 2), with a spacing of 0 counted as 60. For example, 3 lines at
    // spacing 0 give 3 × 62 = 186.
    return ALinhas * ((EspacoEntreLinhas == 0 ? 60 : EspacoEntreLinhas) + 2);
}

int TFiscPosPrinter::CalcularLinhasAltura(int AAltura) const {
    // This reverses CalcularAlturaTexto with rounding, but takes the spacing as it is. For
    // example, 186 at spacing 60 gives 3 lines, while at spacing 0 the divisor is 2.
    return int(std::lround(double(AAltura) / (EspacoEntreLinhas + 2)));
}

int TFiscPosPrinter::CalcularAlturaQRCodeAlfaNumM(const std::string& QRCodeData) {
    static const int limites[] = {20, 38, 61, 90, 122, 154, 178, 221, 262, 311, 366, 419, 483, 528, 600};
    int n = int(QRCodeData.size());
    // The first limit above the data length selects index i, and the height is 248 + 32 × i. For
    // example, 50 characters gives i = 2, so 312. A length of 600 or more raises an exception.
    for (int i = 0; i < 15; ++i)
        if (n < limites[i]) return 248 + 32 * i;
    throw EPosPrinterException("QRCode muito grande");
}

std::string TFiscPosPrinter::ConfigurarRegiaoModoPagina(int AEsquerda, int ATopo, int AAltura, int ALargura,
                                                       int ADirecao) const {
    // Each value is wrapped as <tag>n</tag>. The spacing comes from the current EspacoEntreLinhas,
    // and the closing </mp_configurar> comes last.
    auto bloco = [](const char* t, int v) {
        return std::string("<") + t + ">" + std::to_string(v) + "</" + t + ">";
    };
    return bloco("mp_direcao", ADirecao) + bloco("mp_esquerda", AEsquerda) + bloco("mp_topo", ATopo) +
           bloco("mp_altura", AAltura) + bloco("mp_largura", ALargura) + bloco("mp_espaco", EspacoEntreLinhas) +
           "</mp_configurar>";
}
