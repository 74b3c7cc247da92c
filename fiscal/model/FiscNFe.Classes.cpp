/*
 * Sets up the root of the NF-e model and deep-copies it one group or list at a time. The
 * constructor only presets the country of both addresses, and Assign later overwrites those values
 * with the source's.
 */
#include "fiscal/model/FiscNFe.Classes.h"

namespace {

constexpr int kCodigoPaisBrasil = 1058;
constexpr const char* kNomePaisBrasil = "BRASIL";

} // namespace

TNFe::TNFe() {
    Emit.EnderEmit.cPais = kCodigoPaisBrasil;
    Emit.EnderEmit.xPais = kNomePaisBrasil;
    Dest.EnderDest.cPais = kCodigoPaisBrasil;
    Dest.EnderDest.xPais = kNomePaisBrasil;
}

void TNFe::Assign(const TNFe& Source) {
    if (&Source == this)
        return;
    // All twenty-three members are copied in their declaration order, so a group added to TNFe
    // also needs a line here, or it silently keeps its old content after Assign.
    infNFe.Assign(Source.infNFe);
    Ide.Assign(Source.Ide);
    Emit.Assign(Source.Emit);
    Avulsa.Assign(Source.Avulsa);
    Dest.Assign(Source.Dest);
    Retirada.Assign(Source.Retirada);
    Entrega.Assign(Source.Entrega);
    autXML.Assign(Source.autXML);
    Det.Assign(Source.Det);
    Total.Assign(Source.Total);
    Transp.Assign(Source.Transp);
    Cobr.Assign(Source.Cobr);
    pag.Assign(Source.pag);
    infIntermed.Assign(Source.infIntermed);
    InfAdic.Assign(Source.InfAdic);
    exporta.Assign(Source.exporta);
    compra.Assign(Source.compra);
    cana.Assign(Source.cana);
    infNFeSupl.Assign(Source.infNFeSupl);
    signature.Assign(Source.signature);
    procNFe.Assign(Source.procNFe);
    infRespTec.Assign(Source.infRespTec);
    agropecuario.Assign(Source.agropecuario);
}
