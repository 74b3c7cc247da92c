// The codes our forward converters write, checked against the value
// restrictions of the tax authority's XSD files; and the layout's codes read
// back by our readers.
#include "CodigosNFeTeste.h"

#include <filesystem>
#include <functional>
#include <regex>

#include "XsdFacetas.h"

namespace {

// The codes a converter writes for every value; the empty text is the
// "not written" state and is left out.
template <class E>
std::vector<std::string> Codigos(std::string (*escrever)(E), const std::vector<E>& valores) {
    // Duplicates are kept. For example, "90" appears three times for the ICMS situations, and each
    // copy is checked separately.
    std::vector<std::string> codigos;
    for (const E v : valores) {
        const std::string c = escrever(v);
        if (!c.empty())
            codigos.push_back(c);
    }
    return codigos;
}

using TLeitor = std::function<bool(const std::string&)>;

// Adapts a reader that reports failure through its bool argument into a predicate that returns
// that flag. The std::string converts to string_view at the call.
template <class E>
TLeitor Le(E (*ler)(bool&, std::string_view)) {
    return [ler](const std::string& s) {
        bool ok = false;
        ler(ok, s);
        return ok;
    };
}

// Overload for the strict readers: success means no EFiscException was thrown. Any other exception
// type propagates and fails the test.
template <class E>
TLeitor Le(E (*ler)(std::string_view)) {
    return [ler](const std::string& s) {
        try {
            ler(s);
            return true;
        } catch (const EFiscException&) {
            return false;
        }
    };
}

// One field of a layout. The defaulted trailing members let the brace initializers in the tests
// stop after the codes or after the reader.
struct TCaso {
    std::string nome;
    // The XPath may select several declarations. A written code passes when any one of them
    // accepts it, but a listed code fails only when all reject it.
    std::string xpath;
    std::vector<std::string> codigos;
    std::set<std::string> foraDoLeiaute = {};  // codes we write that this layout does not have
    TLeitor leitor = {};                       // reads every enumerated code of the layout
    std::set<std::string> naoLidos = {};       // layout codes our reader does not know
};

// Written codes must be accepted, except the listed ones, which must not be.
void VerificaCaso(const TXsdFacetas& xsd, const TCaso& caso) {
    SCOPED_TRACE(caso.nome + " em " + caso.xpath);
    for (const auto& codigo : caso.codigos) {
        const bool aceito = xsd.Aceita(caso.xpath, codigo);
        // Both directions are checked: a listed code that the layout accepts also fails. The list
        // therefore has to shrink when the schema gains that code.
        if (caso.foraDoLeiaute.count(codigo))
            EXPECT_FALSE(aceito) << "listado como fora do leiaute, mas aceito: " << codigo;
        else
            EXPECT_TRUE(aceito) << "código fora do leiaute: " << codigo;
    }
    // Cases without a reader check only the writing direction.
    if (!caso.leitor)
        return;
    // Enumeracoes joins the enumerations of every selected declaration, so a code can be read more
    // than once. Pattern-only declarations contribute nothing here.
    for (const auto& codigo : xsd.Enumeracoes(caso.xpath)) {
        if (caso.naoLidos.count(codigo))
            EXPECT_FALSE(caso.leitor(codigo)) << "listado como não lido, mas lido: " << codigo;
        else
            EXPECT_TRUE(caso.leitor(codigo)) << "código do leiaute não lido: " << codigo;
    }
}

// Elemento builds a step that matches a declaration at any depth. Dentro("ide", "tpImp") therefore
// finds tpImp anywhere below ide, including in nested groups.
std::string Elemento(const std::string& nome) { return "//xs:element[@name='" + nome + "']"; }
std::string Dentro(const std::string& grupo, const std::string& nome) {
    return Elemento(grupo) + Elemento(nome);
}
// A field of the identification group itself, not of its sub-groups.
std::string DaIde(const std::string& nome) {
    // Restricts the match to direct children of ide's sequence. Dentro("ide", "mod") would also
    // catch a mod of a nested referenced-document group.
    return Elemento("ide") + "/xs:complexType/xs:sequence/xs:element[@name='" + nome + "']";
}

const TXsdFacetas& XsdNFe() {
    // Parsed on first use and then shared by every test that calls XsdNFe.
    static const TXsdFacetas xsd({"leiauteNFe_v4.00.xsd", "tiposBasico_v4.00.xsd", "DFeTiposBasicos_v1.00.xsd"});
    return xsd;
}

// Detail schemas of the events, "e" + the six-digit code + variant + version.
std::vector<std::string> ArquivosDeEvento() {
    // regex_match must match the whole name, so the base layout files are left out. Directory
    // order is unspecified, so the list has no fixed order.
    static const std::regex nome(R"(e\d{6}[A-Za-z]*_v\d\.\d\d\.xsd)");
    std::vector<std::string> arquivos;
    for (const auto& f : std::filesystem::directory_iterator(TXsdFacetas::Pasta())) {
        const std::string n = f.path().filename().string();
        if (std::regex_match(n, nome))
            arquivos.push_back(n);
    }
    return arquivos;
}

} // namespace

TEST(CodigosNFeXsd, IdentificacaoEPartes) {
    // Per-case exceptions: tpEmis writes "8", which the layout lacks, and procEmi's reader does
    // not know the layout's "4". versao has no reader, and the TVerNFe attribute must reject the
    // three old versions it can write.
    const TCaso casos[] = {
        {"tpImp", Dentro("ide", "tpImp"), Codigos(TipoImpressaoToStr, Valores(tiMsgEletronica)), {},
         Le(StrToTipoImpressao)},
        {"tpEmis", Dentro("ide", "tpEmis"), Codigos(TipoEmissaoToStr, Valores(teOffLine)), {"8"},
         Le(StrToTipoEmissao)},
        {"tpAmb", Dentro("ide", "tpAmb"), Codigos(TpAmbToStr, Valores(taHomologacao)), {}, Le(StrToTipoAmbiente)},
        {"procEmi", Dentro("ide", "procEmi"), Codigos(ProcessoEmissaoToStr, Valores(peContribuinteAplicativoFisco)),
         {}, Le(StrToProcessoEmissao), {"4"}},
        {"mod", DaIde("mod"), Codigos(ModeloDFToStr, Valores(moNFCe)), {}, Le(StrToModeloDF)},
        {"tpNF", Dentro("ide", "tpNF"), Codigos(TipoNFeToStr, Valores(tnSaida)), {}, Le(StrToTipoNFe)},
        {"finNFe", Dentro("ide", "finNFe"), Codigos(FinalidadeNFeToStr, Valores(fnDebito)), {},
         Le(StrToFinalidadeNFe)},
        {"idDest", Dentro("ide", "idDest"), Codigos(DestinoOperacaoToStr, Valores(doExterior)), {},
         Le(StrToDestinoOperacao)},
        {"indFinal", Dentro("ide", "indFinal"), Codigos(ConsumidorFinalToStr, Valores(cfConsumidorFinal)), {},
         Le(StrToConsumidorFinal)},
        {"indPres", Dentro("ide", "indPres"), Codigos(PresencaCompradorToStr, Valores(pcOutros)), {},
         Le(StrToPresencaComprador)},
        {"indIntermed", Dentro("ide", "indIntermed"), Codigos(IndIntermedToStr, Valores(iiOperacaoComIntermediador)),
         {}, Le(StrToIndIntermed)},
        {"tpNFDebito", Dentro("ide", "tpNFDebito"), Codigos(TpNFDebitoToStr, Valores(tdDesenquadramentodoSN)), {},
         Le(StrToTpNFDebito)},
        {"tpNFCredito", Dentro("ide", "tpNFCredito"), Codigos(TpNFCreditoToStr, Valores(tcTransferenciaCreditoSucessao)),
         {}, Le(StrToTpNFCredito)},
        {"tpEnteGov", Elemento("tpEnteGov"), Codigos(TpEnteGovToStr, Valores(tcgMunicipios)), {}, Le(StrToTpEnteGov)},
        {"tpOperGov", Elemento("tpOperGov"), Codigos(TpOperGovToStr, Valores(togRecebimentoPag)), {},
         Le(StrToTpOperGov)},
        {"refECF/mod", Dentro("refECF", "mod"), Codigos(ECFModRefToStr, Valores(ECFModRef2D)), {}, Le(StrToECFModRef)},
        {"CRT", Dentro("emit", "CRT"), Codigos(CRTToStr, Valores(crtMEI)), {}, Le(StrToCRT)},
        {"indIEDest", Dentro("dest", "indIEDest"), Codigos(IndIEDestToStr, Valores(inNaoContribuinte)), {},
         Le(StrToIndIEDest)},
        {"indProc", Dentro("procRef", "indProc"), Codigos(IndicadorProcessoToStr, Valores(ipOutros)), {},
         Le(StrToIndicadorProcesso)},
        {"tpAto", Dentro("procRef", "tpAto"), Codigos(TpAtoToStr, Valores(taConvenioICMS)), {}, Le(StrToTpAto)},
        {"versao", "//xs:attribute[@name='versao' and @type='TVerNFe']",
         Codigos(VersaoDFToStr, Valores(ve400)), {"2.00", "3.00", "3.10"}},
    };
    for (const auto& caso : casos)
        VerificaCaso(XsdNFe(), caso);
}

TEST(CodigosNFeXsd, CodigosDosEstados) {
    // The count pins the full set of states. Each numeric cUF code must convert to an abbreviation
    // that the avulsa UF field accepts, and then back to the same number.
    const auto codigos = XsdNFe().Enumeracoes(DaIde("cUF"));
    ASSERT_EQ(codigos.size(), 27u);
    for (const auto& texto : codigos) {
        const int codigo = std::stoi(texto);
        const std::string uf = CUFToUF(codigo);
        EXPECT_TRUE(XsdNFe().Aceita(Dentro("avulsa", "UF"), uf)) << codigo << " -> \"" << uf << "\"";
        EXPECT_EQ(UFToCUF(uf), codigo);
    }
}

TEST(CodigosNFeXsd, SituacoesTributarias) {
    // The pseudo-situation "SN" and four old codes are not ICMS situations of
    // this layout; the eight newest codes are not in this schema package yet.
    const TCaso casos[] = {
        {"orig", Dentro("ICMS", "orig"), Codigos(OrigemMercadoriaToStr, Valores(oeVazio)), {"9"},
         Le(StrToOrigemMercadoria)},
        {"CST do ICMS", Dentro("ICMS", "CST"), Codigos(CSTIcmsToStr, Valores(cst74)),
         {"SN", "45", "80", "81", "01", "12", "13", "14", "21", "72", "73", "74"}, Le(StrToCSTIcms)},
        {"CSOSN", Dentro("ICMS", "CSOSN"), Codigos(CSOSNIcmsToStr, Valores(csosn900)), {}, Le(StrToCSOSNIcms)},
        {"modBC", Dentro("ICMS", "modBC"), Codigos(DeterminacaoBaseIcmsToStr, Valores(dbiNenhum)), {},
         Le(StrToDeterminacaoBaseIcms)},
        {"modBCST", Dentro("ICMS", "modBCST"),
         Codigos(DeterminacaoBaseIcmsSTToStr, Valores(dbisValordaOperacao, true)), {},
         Le(StrToDeterminacaoBaseIcmsST)},
        {"motDesICMS", "//xs:element[@name='motDesICMS' or @name='motDesICMSST']",
         Codigos(MotivoDesoneracaoICMSToStr, Valores(mdiSolicitadoFisco, true)), {"2"},
         Le(StrToMotivoDesoneracaoICMS)},
        {"motRedAdRem", Elemento("motRedAdRem"), Codigos(MotRedAdRemToStr, Valores(motOutros)), {},
         Le(StrToMotRedAdRem)},
        {"indDeduzDeson", Elemento("indDeduzDeson"), Codigos(IndicadorExToStr, Valores(tieNao)), {},
         Le(StrToIndicadorEx)},
        {"indTot", Dentro("prod", "indTot"), Codigos(IndicadorTotalToStr, Valores(itNaoSomaTotalNFe)), {},
         Le(StrToIndicadorTotal)},
        {"indEscala", Dentro("prod", "indEscala"), Codigos(IndEscalaToStr, Valores(ieNenhum)), {}, Le(StrToIndEscala)},
        {"CST do IPI", "//xs:complexType[@name='TIpi']" + Elemento("CST"), Codigos(CstIpiToStr, Valores(ipi55)), {},
         Le(StrToCstIpi)},
        {"CST do PIS", Dentro("PIS", "CST"), Codigos(CSTPisToStr, Valores(pis99)), {}, Le(StrToCSTPis)},
        {"CST da COFINS", Dentro("COFINS", "CST"), Codigos(CSTCofinsToStr, Valores(cof99)), {}, Le(StrToCSTCofins)},
        {"indSomaPISST", Elemento("indSomaPISST"), Codigos(IndSomaPISSTToStr, Valores(ispPISSTCompoe)), {},
         Le(StrToIndSomaPISST)},
        {"indSomaCOFINSST", Elemento("indSomaCOFINSST"), Codigos(IndSomaCOFINSSTToStr, Valores(iscCOFINSSTCompoe)),
         {}, Le(StrToIndSomaCOFINSST)},
        {"indISS", Dentro("ISSQN", "indISS"), Codigos(IndISSToStr, Valores(iiExigSuspProcessoAdm)), {},
         Le(StrToIndISS)},
        {"indIncentivo", Dentro("ISSQN", "indIncentivo"), Codigos(IndIncentivoToStr, Valores(iiNao)), {},
         Le(StrToIndIncentivo)},
        {"cRegTrib", Dentro("ISSQNtot", "cRegTrib"), Codigos(RegTribISSQNToStr, Valores(RTISSNenhum)), {"0"},
         Le(StrToCRegTrib)},
        {"CST do IBS/CBS", "//xs:complexType[@name='TTribNFe']" + Elemento("CST"),
         Codigos(CSTIBSCBSToStr, Valores(cst830)), {}},
        {"cCredPres", Elemento("cCredPres"), Codigos(CCredPresToStr, Valores(cp13)), {}},
        {"CST do IS", "//xs:complexType[@name='TIS']" + Elemento("CSTIS"), Codigos(CSTISToStr, Valores(cstis600)), {}},
        {"tpCredPresIBSZFM", Dentro("prod", "tpCredPresIBSZFM"),
         Codigos(TpCredPresIBSZFMToStr, Valores(tcpBensInformaticaOutros)), {}, Le(StrToTpCredPresIBSZFM)},
    };
    for (const auto& caso : casos)
        VerificaCaso(XsdNFe(), caso);

    // The simplified-regime group names exist as ICMS groups.
    for (const auto v : Valores(csosn900)) {
        const std::string sufixo = CSOSNIcmsToGrupoICMSSN(v);
        if (!sufixo.empty())
            EXPECT_NO_THROW(XsdNFe().Enumeracoes(Dentro("ICMSSN" + sufixo, "CSOSN"))) << sufixo;
        else
            EXPECT_EQ(v, csosnVazio);
    }
}

TEST(CodigosNFeXsd, PagamentoTransporteEProdutos) {
    // tPag and tBand have no reader, so only their written codes are checked.
    const TCaso casos[] = {
        // "2" (other terms) belonged to the identification group of older layouts.
        {"indPag", Dentro("detPag", "indPag"), Codigos(IndicadorPagamentoToStr, Valores(ipNenhum)), {"2"},
         Le(StrToIndicadorPagamento)},
        {"tPag", Dentro("detPag", "tPag"), Codigos(FormaPagamentoToStr, Valores(fpPagamentoPosterior)), {}},
        {"tBand", Dentro("card", "tBand"), Codigos(BandeiraCartaoToStr, Valores(bcOutros, true)), {}},
        {"tpIntegra", Dentro("card", "tpIntegra"), Codigos(TpIntegraToStr, Valores(tiPagNaoIntegrado)), {},
         Le(StrToTpIntegra)},
        {"modFrete", Dentro("transp", "modFrete"), Codigos(ModalidadeFreteToStr, Valores(mfSemFrete)), {},
         Le(StrToModalidadeFrete)},
        {"tpGuia", Elemento("tpGuia"), Codigos(TpGuiaToStr, Valores(tpgGuiaFlorestal)), {}, Le(StrToTpGuia)},
        {"tpViaTransp", Dentro("DI", "tpViaTransp"), Codigos(TipoViaTranspToStr, Valores(tvPorReboque)), {},
         Le(StrToTipoViaTransp)},
        {"tpIntermedio", Dentro("DI", "tpIntermedio"), Codigos(TipoIntermedioToStr, Valores(tiEncomenda)), {},
         Le(StrToTipoIntermedio)},
        {"indImport", Dentro("origComb", "indImport"), Codigos(IndImportToStr, Valores(iiImportado)), {},
         Le(StrToIndImport)},
        {"tpOp", Dentro("veicProd", "tpOp"), Codigos(TipoOperacaoToStr, Valores(toOutros)), {}, Le(StrToTipoOperacao)},
        {"condVeic", Dentro("veicProd", "condVeic"), Codigos(CondicaoVeiculoToStr, Valores(cvSemiAcabado)), {},
         Le(StrToCondicaoVeiculo)},
        {"tpArma", Dentro("arma", "tpArma"), Codigos(TipoArmaToStr, Valores(taUsoRestrito)), {}, Le(StrToTipoArma)},
    };
    for (const auto& caso : casos)
        VerificaCaso(XsdNFe(), caso);

    // The printed texts of the vehicle fields cover every code of the layout.
    for (const auto& c : XsdNFe().Enumeracoes(Dentro("veicProd", "tpRest")))
        EXPECT_EQ(TpRestToDescricao(std::stoi(c)).find("NÃO DEFINID"), std::string::npos) << c;
    for (const auto& c : XsdNFe().Enumeracoes(Dentro("veicProd", "VIN")))
        EXPECT_EQ(VINToDescricao(c).find("NÃO DEFINID"), std::string::npos) << c;
}

TEST(CodigosNFeXsd, Eventos) {
    std::vector<std::string> arquivos = ArquivosDeEvento();
    // The assertion stops the test when no event file is found, so the cases below cannot pass on
    // an empty schema set. The base event layout and basic types are added so that named types
    // resolve.
    ASSERT_FALSE(arquivos.empty());
    arquivos.push_back("leiauteEvento_v1.00.xsd");
    arquivos.push_back("tiposBasico_v1.03.xsd");
    const TXsdFacetas xsd(arquivos);

    // Only the placeholder of an unmapped event is not a six-digit code.
    const TCaso casos[] = {
        {"tpEvento", "//xs:complexType[@name='TEvento']" + Elemento("tpEvento"),
         Codigos(TipoEventoToStr, Valores(teAtualizacaoDataPrevisaoEntrega)), {"-99999"}},
        // "Others" (9) author no event of this package.
        {"tpAutor", Elemento("tpAutor"), Codigos(TipoAutorToStr, Valores(taEmpresaSucessora)), {"9"},
         Le(StrToTipoAutor)},
        {"tpAutorizacao", Elemento("tpAutorizacao"), Codigos(AutorizacaoToStr, Valores(taNaoInformar)), {},
         Le(StrToAutorizacao)},
        {"indAceitacao", Elemento("indAceitacao"), Codigos(IndAceitacaoToStr, Valores(iaAceite)), {},
         Le(StrToIndAceitacao)},
        {"tpMotivo", Elemento("tpMotivo"), Codigos(TpMotivoToStr, Valores(tmOutro)), {}, Le(StrToTpMotivo)},
        {"indPag do evento", Dentro("detPag", "indPag"), Codigos(IndPagToStr, Valores(ipNenhum)), {"2"},
         Le(StrToIndPag)},
        {"tPag do evento", Dentro("detPag", "tPag"), Codigos(FormaPagamentoToStr, Valores(fpPagamentoPosterior)), {}},
        {"tBand do evento", Elemento("tBand"), Codigos(BandeiraCartaoToStr, Valores(bcOutros, true)), {}},
    };
    for (const auto& caso : casos)
        VerificaCaso(xsd, caso);
}

TEST(CodigosNFeXsd, EsquemasDosEventos) {
    // Every event detail stem names a schema of the package and an NF-e event.
    for (const auto v : Valores(schAtualizacaoDataPrevisaoEntrega)) {
        // Stems that are empty are skipped. Each other stem must exist as a "_v1.00" file, and
        // after its leading "e" must read as an NF-e event type.
        const std::string stem = SchemaEventoToStr(v);
        if (stem.empty())
            continue;
        EXPECT_TRUE(std::filesystem::exists(TXsdFacetas::Pasta() + "/" + stem + "_v1.00.xsd")) << stem;
        bool ok = false;
        StrToTpEventoNFe(ok, stem.substr(1));
        EXPECT_TRUE(ok) << stem;
    }

    // Every event of the package is an NF-e event we read, except the tax
    // authority's own events (extension requests' answers and the ALC/ZFM ones).
    const std::set<std::string> doFisco = {"411500", "411501", "411502", "411503", "412120", "412130"};
    for (const auto& arquivo : ArquivosDeEvento()) {
        // The six characters after the leading "e" are the event code. ok must be false for
        // exactly the codes in doFisco, so a new event file must either be readable or be added to
        // that set.
        const std::string codigo = arquivo.substr(1, 6);
        bool ok = false;
        StrToTpEventoNFe(ok, codigo);
        EXPECT_EQ(ok, doFisco.count(codigo) == 0) << arquivo;
    }
}

TEST(CodigosNFeXsd, ResumoDaDistribuicao) {
    const TXsdFacetas xsd({"resNFe_v1.01.xsd", "tiposDistDFe_v1.01.xsd"});
    // Every situation code of the distribution summary must be known to StrToSituacaoDFe.
    // Enumeracoes throws if the cSitNFe declaration is not found.
    for (const auto& c : xsd.Enumeracoes(Elemento("cSitNFe"))) {
        bool ok = false;
        StrToSituacaoDFe(ok, c);
        EXPECT_TRUE(ok) << c;
    }
}
