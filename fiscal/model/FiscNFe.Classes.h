#pragma once
// The document model: one NF-e or NFC-e in memory as a tree of plain records
// whose field names are the tag names of the tax authority's layout.
//
// Every group is held by value inside its owner and every list owns its items,
// so the whole tree exists from construction on and is freed with the root.
// Groups are never replaced: code changes their fields or the content of a
// list. Assign, on the root and on every record and list, makes the target an
// independent deep copy of the source (nothing is shared afterwards).
//
// The groups are declared by area:
//   FiscNFe.Classes.Ide.h      infNFe, ide, issuer, recipient, places, autXML
//   FiscNFe.Classes.Det.h      items and products
//   FiscNFe.Classes.Imposto.h  taxes of an item
//   FiscNFe.Classes.Total.h    totals, transport, billing, payment and the rest
//   FiscNFe.Classes.Reforma.h  IBS, CBS and IS groups
// Lists (TFiscObjectList): New/Add, Items(i)/operator[] (zero-based, EListError
// outside), Count, Delete, Clear, Assign, range-for.
#include "fiscal/model/FiscNFe.Classes.Det.h"
#include "fiscal/model/FiscNFe.Classes.Ide.h"
#include "fiscal/model/FiscNFe.Classes.Imposto.h"
#include "fiscal/model/FiscNFe.Classes.Reforma.h"
#include "fiscal/model/FiscNFe.Classes.Total.h"
#include "fiscal/xml/Signature.h"
#include "fiscal/model/FiscNFe.ProcNFe.h"

class TNFe {
public:
    // The whole tree, with the addresses of issuer and recipient in Brazil
    // (cPais 1058, xPais "BRASIL").
    TNFe();
    TNFe(const TNFe&) = delete;
    TNFe& operator=(const TNFe&) = delete;

    TinfNFe infNFe;
    TIde Ide;
    TEmit Emit;
    TAvulsa Avulsa;
    TDest Dest;
    TRetirada Retirada;
    TEntrega Entrega;
    TautXMLCollection autXML;
    TDetCollection Det;
    TTotal Total;
    TTransp Transp;
    TCobr Cobr;
    TpagCollection pag;
    TinfIntermed infIntermed;
    TInfAdic InfAdic;
    TExporta exporta;
    TCompra compra;
    Tcana cana;
    TinfNFeSupl infNFeSupl;
    TSignature signature;
    TProcNFe procNFe;
    TinfRespTec infRespTec;
    Tagropecuario agropecuario;

    void Assign(const TNFe& Source);
    // Every group, list and field equal.
    bool operator==(const TNFe&) const = default;
};
