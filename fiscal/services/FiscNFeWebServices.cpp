/*
 * Holds one object per NF-e service, all built on the same component, plus two helpers that drive
 * a service from plain arguments. Envia clears the send and return services, sets up the batch and
 * runs the send. Inutiliza checks the CNPJ or CPF before it runs the number-voiding request. Both
 * helpers run their service through ExecutarComExcecao.
 */
#include "fiscal/services/FiscNFeWebServices.h"

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscStrUtil.h"

TWebServices::TWebServices(TFiscNFe& AOwner)
    : StatusServico(AOwner),
      Enviar(AOwner, AOwner.NotasFiscais()),
      Retorno(AOwner),
      Recibo(AOwner),
      Consulta(AOwner, AOwner.NotasFiscais()),
      Inutilizacao(AOwner),
      ConsultaCadastro(AOwner),
      EnvEvento(AOwner, AOwner.EventoNFe()),
      AdministrarCSCNFCe(AOwner),
      DistribuicaoDFe(AOwner),
      EnvioWebService(AOwner) {}

bool TWebServices::Envia(const std::string& ALote, bool ASincrono, bool AZipado) {
    // Both services are cleared so that nothing from a previous batch is read back.
    Enviar.Clear();
    Retorno.Clear();
    Enviar.SetLote(ALote);
    Enviar.Sincrono = ASincrono;
    Enviar.Zipado = AZipado;
    // Afterwards the result is true only for a run that ended synchronous and either has no
    // receipt or has a cStat other than 103.
    Enviar.ExecutarComExcecao();
    // The service may have made the batch synchronous (an NFC-e always is).
    return Enviar.Sincrono && (Enviar.Recibo().empty() || Enviar.cStat != 103);
}

bool TWebServices::Envia(std::int64_t ALote, bool ASincrono, bool AZipado) {
    return Envia(std::to_string(ALote), ASincrono, AZipado);
}

void TWebServices::Inutiliza(const std::string& ACNPJ, const std::string& AJustificativa, int Ano, int Modelo,
                             int Serie, int NumeroInicial, int NumeroFinal) {
    // Separators are stripped first, so a formatted CNPJ is validated and sent as digits only.
    const std::string digitos = fiscstr::ApenasNumeros(ACNPJ);
    if (!ValidarCNPJouCPF(digitos)) throw EFiscNFeException("CNPJ: " + digitos + ", inválido.");
    Inutilizacao.CNPJ = digitos;
    Inutilizacao.Modelo = Modelo;
    Inutilizacao.Serie = Serie;
    Inutilizacao.Ano = Ano;
    Inutilizacao.NumeroInicial = NumeroInicial;
    Inutilizacao.NumeroFinal = NumeroFinal;
    Inutilizacao.SetJustificativa(AJustificativa);
    Inutilizacao.ExecutarComExcecao();
}
