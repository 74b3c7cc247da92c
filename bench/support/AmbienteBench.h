#pragma once
// What the terminal's benchmarks set up before they measure: an offscreen Qt
// application when forms are measured, a fresh database made from the schema,
// a program folder of its own whose rota.ini points at that database, and the
// dialogs recorded instead of shown. All of it is undone when the object goes
// out of scope (dialogs put back, folder and database removed, application
// closed), so a TDM or form made after it is always gone first.
#include <QApplication>
#include <errno.h>   // program_invocation_short_name
#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include "platform/Exception.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/support/TempDatabase.h"

class AmbienteBench {
public:
    enum class TJanelas { Nenhuma, Offscreen };

    // Builds the application (when asked), the database with the schema, the
    // program folder and the recording dialogs. Raises Exception when the
    // folder cannot be made.
    explicit AmbienteBench(TJanelas janelas = TJanelas::Nenhuma,
                           TempDatabase::TMode modo = TempDatabase::TMode::Embedded)
        : app_(janelas == TJanelas::Offscreen ? CriaAplicacao() : nullptr), db_(modo), pasta_(CriaPasta()) {
        db_.RunScriptFile(PDV_SOURCE_DIR "/resources/schema.sql");
        auto dialogos = std::make_unique<ScriptedDialogs>();
        dialogos_ = dialogos.get();
        anteriores_ = SetDialogs(std::move(dialogos));
    }
    ~AmbienteBench() {
        SetDialogs(std::move(anteriores_));
        std::error_code ignorado;
        std::filesystem::remove_all(pasta_, ignorado);
    }
    AmbienteBench(const AmbienteBench&) = delete;
    AmbienteBench& operator=(const AmbienteBench&) = delete;

    // Adds the demo rows (resources/demo.sql) to the database.
    void CarregaDemo() const { db_.RunScriptFile(PDV_SOURCE_DIR "/resources/demo.sql"); }

    TempDatabase& Banco() { return db_; }
    // The program folder, ending in '/': what TDM takes.
    const std::string& Pasta() const { return pasta_; }
    // The dialogs shown so far and the queue of answers.
    ScriptedDialogs& Dialogos() const { return *dialogos_; }

    // The [CONEXAO] section that reaches the database (SERVIDOR written as
    // "  " means embedded; through the server it carries the password),
    // followed by `extra` (more sections, lines ending in "\r\n").
    std::string TextoRota(const std::string& extra = "") const {
        const TDbConnectionParams p = db_.Params();
        std::string texto = "[CONEXAO]\r\nSERVIDOR=" + (p.Server.empty() ? std::string("\"  \"") : p.Server) +
                            "\r\nBANCO=" + db_.Path() + "\r\n";
        if (!p.Server.empty()) texto += "PORTA=" + p.Port + "\r\nSENHA=" + p.Password + "\r\n";
        return texto + extra;
    }
    // (Re)writes the folder's rota.ini with TextoRota(extra).
    void EscreveRota(const std::string& extra = "") const { std::ofstream(pasta_ + "rota.ini") << TextoRota(extra); }

private:
    std::unique_ptr<QApplication> CriaAplicacao() {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QApplication>(argc_, argv_);
    }
    static std::string CriaPasta() {
        std::string pasta = (std::filesystem::temp_directory_path() / "pdv-bench-XXXXXX").string();
        if (!mkdtemp(pasta.data())) throw Exception("mkdtemp falhou: " + pasta);
        return pasta + "/";
    }

    // QApplication keeps a reference to argc: both live as long as it does.
    int argc_ = 1;
    char* argv_[2] = {program_invocation_short_name, nullptr};
    std::unique_ptr<QApplication> app_;
    TempDatabase db_;
    std::string pasta_;
    ScriptedDialogs* dialogos_ = nullptr;
    std::unique_ptr<IDialogs> anteriores_;
};
