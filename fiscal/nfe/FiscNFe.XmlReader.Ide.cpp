// Identification, parties, places, authorised parties and the agricultural group.
#include "fiscal/nfe/FiscNFe.XmlReader.h"

#include "fiscal/xml/FiscXmlNode.h"

// Reads the identification into NFe->Ide. Which date elements exist and which codes are read
// depends on the layout version, so VersaoMinima decides the branch for each group.
void TNFeXmlReader::LerIde(const TFiscXmlNode* ide) {
    if (!ide) return;
    TIde& Ide = NFe->Ide;
    Ide.cUF = Inteiro(ide, "cUF");
    // A numeric code of 0 reads as -2, which the key builder writes as zeros
    // instead of drawing a new random code.
    Ide.cNF = Inteiro(ide, "cNF");
    if (Ide.cNF == 0) Ide.cNF = -2;
    Ide.natOp = Texto(ide, "natOp");
    Ide.indPag = Codigo(ide, "indPag", StrToIndicadorPagamento);
    Ide.modelo = Inteiro(ide, "mod");
    Ide.serie = Inteiro(ide, "serie");
    Ide.nNF = Inteiro(ide, "nNF");
    if (VersaoMinima(3.00)) {
        // From layout 3.00 on, emission and exit are single date-time elements; before that the
        // text carries dEmi and dSaiEnt as dates and hSaiEnt as a separate time.
        Ide.dEmi = DataHora(ide, "dhEmi");
        Ide.dSaiEnt = DataHora(ide, "dhSaiEnt");
    } else {
        Ide.dEmi = Data(ide, "dEmi");
        Ide.dSaiEnt = Data(ide, "dSaiEnt");
        Ide.hSaiEnt = Hora(ide, "hSaiEnt");
    }
    Ide.dPrevEntrega = Data(ide, "dPrevEntrega");
    Ide.tpNF = Codigo(ide, "tpNF", StrToTipoNFe);
    // idDest, indFinal and indPres are read only from 3.00 on, and tpNFDebito, tpNFCredito and
    // indIntermed only from 4.00; in older texts these fields keep their values.
    if (VersaoMinima(3.00)) Ide.idDest = Codigo(ide, "idDest", StrToDestinoOperacao);
    Ide.cMunFG = Inteiro(ide, "cMunFG");
    Ide.cMunFGIBS = Inteiro(ide, "cMunFGIBS");
    Ide.tpImp = Codigo(ide, "tpImp", StrToTipoImpressao);
    Ide.tpEmis = Codigo(ide, "tpEmis", StrToTipoEmissao);
    Ide.cDV = Inteiro(ide, "cDV");
    Ide.tpAmb = Codigo(ide, "tpAmb", StrToTpAmb);
    Ide.finNFe = Codigo(ide, "finNFe", StrToFinalidadeNFe);
    if (VersaoMinima(4.00)) {
        Ide.tpNFDebito = Codigo(ide, "tpNFDebito", StrToTpNFDebito);
        Ide.tpNFCredito = Codigo(ide, "tpNFCredito", StrToTpNFCredito);
    }
    if (VersaoMinima(3.00)) {
        Ide.indFinal = Codigo(ide, "indFinal", StrToConsumidorFinal);
        Ide.indPres = Codigo(ide, "indPres", StrToPresencaComprador);
    }
    if (VersaoMinima(4.00)) Ide.indIntermed = Codigo(ide, "indIntermed", StrToIndIntermed);
    Ide.procEmi = Codigo(ide, "procEmi", StrToProcessoEmissao);
    Ide.verProc = Texto(ide, "verProc");
    Ide.dhCont = DataHora(ide, "dhCont");
    Ide.xJust = Texto(ide, "xJust");

    // Every NFref child appends one reference, so the references keep their document order; the
    // two group readers after it return when their group is absent.
    for (const TFiscXmlNode* ref : ide->Childrens().FindAll("NFref")) LerNFref(ref);
    LerGCompraGov(Filho(ide, "gCompraGov"));
    LerGPagAntecipado(Filho(ide, "gPagAntecipado"));
}

void TNFeXmlReader::LerNFref(const TFiscXmlNode* NFref) {
    // A reference gets whichever of the key texts and sub-groups the element carries; each
    // sub-group is filled only when present, so the others keep their defaults.
    TNFrefCollectionItem& item = NFe->Ide.NFref.New();
    item.refNFe = Texto(NFref, "refNFe");
    item.refNFeSig = Texto(NFref, "refNFeSig");
    item.refCTe = Texto(NFref, "refCTe");
    if (const TFiscXmlNode* refNF = Filho(NFref, "refNF")) {
        item.RefNF.cUF = Inteiro(refNF, "cUF");
        item.RefNF.AAMM = Texto(refNF, "AAMM");
        item.RefNF.CNPJ = Texto(refNF, "CNPJ");
        item.RefNF.modelo = Inteiro(refNF, "mod");
        item.RefNF.serie = Inteiro(refNF, "serie");
        item.RefNF.nNF = Inteiro(refNF, "nNF");
    }
    if (const TFiscXmlNode* refNFP = Filho(NFref, "refNFP")) {
        item.RefNFP.cUF = Inteiro(refNFP, "cUF");
        item.RefNFP.AAMM = Texto(refNFP, "AAMM");
        item.RefNFP.CNPJCPF = ObterCNPJCPF(refNFP);
        item.RefNFP.IE = Texto(refNFP, "IE");
        // The model is read as a number and stored as text, so mod 04 is kept as "4".
        item.RefNFP.modelo = std::to_string(Inteiro(refNFP, "mod"));
        item.RefNFP.serie = Inteiro(refNFP, "serie");
        item.RefNFP.nNF = Inteiro(refNFP, "nNF");
    }
    if (const TFiscXmlNode* refECF = Filho(NFref, "refECF")) {
        item.RefECF.modelo = Codigo(refECF, "mod", StrToECFModRef);
        item.RefECF.nECF = Texto(refECF, "nECF");
        item.RefECF.nCOO = Texto(refECF, "nCOO");
    }
}

void TNFeXmlReader::LerGCompraGov(const TFiscXmlNode* gCompraGov) {
    if (!gCompraGov) return;
    TgCompraGov& g = NFe->Ide.gCompraGov;
    g.tpEnteGov = Codigo(gCompraGov, "tpEnteGov", StrToTpEnteGov);
    g.pRedutor = Decimal(gCompraGov, "pRedutor");
    g.tpOperGov = Codigo(gCompraGov, "tpOperGov", StrToTpOperGov);
}

void TNFeXmlReader::LerGPagAntecipado(const TFiscXmlNode* gPagAntecipado) {
    if (!gPagAntecipado) return;
    // The key is kept as written.
    for (const TFiscXmlNode* ref : gPagAntecipado->Childrens().FindAll("refNFe"))
        NFe->Ide.gPagAntecipado.New().refNFe = ref->Content();
}

void TNFeXmlReader::LerEmit(const TFiscXmlNode* emit) {
    if (!emit) return;
    TEmit& Emit = NFe->Emit;
    // ObterCNPJCPF reads the issuer's document number from the emit element; the address is passed
    // on as a child that may be null.
    Emit.CNPJCPF = ObterCNPJCPF(emit);
    Emit.xNome = Texto(emit, "xNome");
    Emit.xFant = Texto(emit, "xFant");
    Emit.IE = Texto(emit, "IE");
    Emit.IEST = Texto(emit, "IEST");
    Emit.IM = Texto(emit, "IM");
    Emit.CNAE = Texto(emit, "CNAE");
    Emit.CRT = Codigo(emit, "CRT", StrToCRT);
    LerEndereco(Filho(emit, "enderEmit"), Emit.EnderEmit);
}

// The addresses of issuer and recipient lie in Brazil unless they say otherwise.
template <class TEndereco>
void TNFeXmlReader::LerEndereco(const TFiscXmlNode* ender, TEndereco& endereco) {
    if (!ender) return;
    endereco.xLgr = Texto(ender, "xLgr");
    endereco.nro = Texto(ender, "nro");
    endereco.xCpl = Texto(ender, "xCpl");
    endereco.xBairro = Texto(ender, "xBairro");
    endereco.cMun = Inteiro(ender, "cMun");
    endereco.xMun = Texto(ender, "xMun");
    endereco.UF = Texto(ender, "UF");
    endereco.CEP = Inteiro(ender, "CEP");
    endereco.cPais = Inteiro(ender, "cPais");
    // The two defaults are independent: a missing or zero cPais becomes 1058 and an empty xPais
    // becomes "BRASIL", so a text with only xPais keeps that name beside 1058.
    if (endereco.cPais == 0) endereco.cPais = 1058;
    endereco.xPais = Texto(ender, "xPais");
    if (endereco.xPais.empty()) endereco.xPais = "BRASIL";
    endereco.fone = Texto(ender, "fone");
}

// The avulsa group is filled only when present; all its fields are plain text except the two dates
// and vDAR.
void TNFeXmlReader::LerAvulsa(const TFiscXmlNode* avulsa) {
    if (!avulsa) return;
    TAvulsa& a = NFe->Avulsa;
    a.CNPJ = Texto(avulsa, "CNPJ");
    a.xOrgao = Texto(avulsa, "xOrgao");
    a.matr = Texto(avulsa, "matr");
    a.xAgente = Texto(avulsa, "xAgente");
    a.fone = Texto(avulsa, "fone");
    a.UF = Texto(avulsa, "UF");
    a.nDAR = Texto(avulsa, "nDAR");
    a.dEmi = Data(avulsa, "dEmi");
    a.vDAR = Valor(avulsa, "vDAR");
    a.repEmi = Texto(avulsa, "repEmi");
    a.dPag = Data(avulsa, "dPag");
}

void TNFeXmlReader::LerDest(const TFiscXmlNode* dest) {
    TDest& Dest = NFe->Dest;
    // Without a dest group the recipient is marked inNaoContribuinte and nothing else is assigned.
    if (!dest) {
        Dest.indIEDest = inNaoContribuinte;
        return;
    }
    Dest.CNPJCPF = ObterCNPJCPF(dest);
    if (VersaoMinima(3.00)) Dest.idEstrangeiro = Texto(dest, "idEstrangeiro");
    Dest.xNome = Texto(dest, "xNome");
    // From 3.00 on, indIEDest comes from the text; for older layouts with a dest group this reader
    // leaves it untouched.
    if (VersaoMinima(3.00)) Dest.indIEDest = Codigo(dest, "indIEDest", StrToIndIEDest);
    Dest.IE = Texto(dest, "IE");
    Dest.ISUF = Texto(dest, "ISUF");
    if (VersaoMinima(3.00)) Dest.IM = Texto(dest, "IM");
    Dest.Email = Texto(dest, "email");
    LerEndereco(Filho(dest, "enderDest"), Dest.EnderDest);
}

// Pick-up and delivery places: no country defaults.
template <class TLocal>
void TNFeXmlReader::LerLocal(const TFiscXmlNode* local, TLocal& destino) {
    // Besides the address, a place carries its own party: CNPJCPF, name, email and IE are read
    // into the same structure.
    if (!local) return;
    destino.CNPJCPF = ObterCNPJCPF(local);
    destino.xNome = Texto(local, "xNome");
    destino.xLgr = Texto(local, "xLgr");
    destino.nro = Texto(local, "nro");
    destino.xCpl = Texto(local, "xCpl");
    destino.xBairro = Texto(local, "xBairro");
    destino.cMun = Inteiro(local, "cMun");
    destino.xMun = Texto(local, "xMun");
    destino.UF = Texto(local, "UF");
    destino.CEP = Inteiro(local, "CEP");
    destino.cPais = Inteiro(local, "cPais");
    destino.xPais = Texto(local, "xPais");
    destino.fone = Texto(local, "fone");
    destino.Email = Texto(local, "email");
    destino.IE = Texto(local, "IE");
}

void TNFeXmlReader::LerAutXML(const TFiscXmlNode* infNFe) {
    // infNFe is dereferenced without a check, so the caller must pass an existing node; each
    // autXML child appends one authorised party.
    for (const TFiscXmlNode* aut : infNFe->Childrens().FindAll("autXML"))
        NFe->autXML.New().CNPJCPF = ObterCNPJCPF(aut);
}

// The children of this group are compared by local name: the document layer
// keeps the prefix of a parsed element apart from its name.
void TNFeXmlReader::LerAgropecuario(const TFiscXmlNode* agropecuario) {
    if (!agropecuario) return;
    Tagropecuario& agro = NFe->agropecuario;
    // Each defensivo child appends one entry before the transit guide is looked for; a group with
    // defensivos but no guiaTransito stops after them.
    for (const TFiscXmlNode* def : agropecuario->Childrens().FindAll("defensivo")) {
        TdefensivoCollectionItem& item = agro.defensivo.New();
        item.nReceituario = Texto(def, "nReceituario");
        item.CPFRespTec = Texto(def, "CPFRespTec");
    }
    const TFiscXmlNode* guia = agropecuario->Childrens().FindAnyNs("guiaTransito");
    if (!guia) return;
    agro.guiaTransito.UFGuia = Texto(guia, "UFGuia");
    agro.guiaTransito.tpGuia = Codigo(guia, "tpGuia", StrToTpGuia);
    agro.guiaTransito.serieGuia = Texto(guia, "serieGuia");
    // nGuia is read as a number and stored as text, so 000123 is kept as "123".
    agro.guiaTransito.nGuia = std::to_string(Inteiro(guia, "nGuia"));
}

// The frame reads the two places.
template void TNFeXmlReader::LerLocal(const TFiscXmlNode*, TRetirada&);
// Explicit instantiation is needed because the template body lives only in this file; callers in
// other files link against these two versions.
template void TNFeXmlReader::LerLocal(const TFiscXmlNode*, TEntrega&);
