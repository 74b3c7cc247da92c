/*
 * Thin wrappers over the platform layer: a typed message dialog, the input lock switched by a
 * one-letter mode, starting, closing and finding other programs, and the set-up of a POS printer
 * from its maker's name and options. Each function works only from its arguments and keeps nothing
 * between calls.
 */
#include "pos/core/funcoesSistema.h"

#include "platform/os/CommandLine.h"
#include "platform/os/ProcessList.h"
#include "platform/os/Spawn.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/InputLock.h"
#include "pos/core/funcoes.h"
#include "printing/posprinter/FiscPosPrinter.h"

int Mensagem(int tipo, const std::string& texto) {
    // Only types 1 to 3 reach the cast to MessageType and show a dialog (returning 1); any other
    // number shows nothing and returns 0.
    if (tipo < 1 || tipo > 3) return 0;
    Dialogs().ShowTyped(static_cast<MessageType>(tipo), texto);
    return 1;
}

bool TravaEntrada(const std::string& modo) {
    // "T" or "t" locks input and "D" or "d" unlocks it; any other text changes nothing and returns
    // false.
    if (modo == "T" || modo == "t") {
        InputLock::Lock();
        return true;
    }
    if (modo == "D" || modo == "d") {
        InputLock::Unlock();
        return true;
    }
    return false;
}

void ExecutaPrograma(const std::string& linhaDeComando) {
    if (!SpawnProgramDetached(SplitCommandLine(linhaDeComando))) Dialogs().ShowMessage("Erro ao abrir programa");
}

// Linux has no top-level window to post a close to: the program whose window
// carries this title (the print server's executable name) is asked to close.
void FechaJanela(const std::string& titulo) { TerminateProcesses(titulo); }

// Trailing spaces are cut from the name before the process list is searched, so a name padded to a
// fixed width still matches.
bool ProgramaAtivo(const std::string& executavel) { return IsProgramRunning(RemoveEspacosDireita(executavel)); }

bool ConfiguraImpressora(TFiscPosPrinter& impressora, const std::string& fabricante, const std::string& porta,
                         const std::string& corte, int colunas, int linhas) {
    try {
        // A maker not listed falls back to the plain-text model; ELGIN and EPSON both get the
        // Epson ESC/POS model.
        if (fabricante == "DARUMA")
            impressora.SetModelo(TFiscPosPrinterModelo::ppEscDaruma);
        else if (fabricante == "BEMATECH")
            impressora.SetModelo(TFiscPosPrinterModelo::ppEscBematech);
        else if (fabricante == "ELGIN" || fabricante == "EPSON")
            impressora.SetModelo(TFiscPosPrinterModelo::ppEscPosEpson);
        else
            impressora.SetModelo(TFiscPosPrinterModelo::ppTexto);
        impressora.SetPorta(porta);
        impressora.ColunasFonteNormal = colunas;
        // The paper is cut only for exactly "S"; "s" or any other text leaves it uncut.
        impressora.CortaPapel = corte == "S";
        impressora.LinhasEntreCupons = linhas;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
