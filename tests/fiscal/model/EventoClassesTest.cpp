/*
 * Tests the NF-e event classes. They cover the issuing authority, taken from the access key until
 * set explicitly, and the texts and codes of event types. They also cover the default
 * conditions-of-use text and the defaults of a new payment item.
 */
#include <gtest/gtest.h>

#include "fiscal/model/FiscNFe.EventoClasses.h"
#include "fiscal/model/FiscNFe.Classes.h"

using namespace EventoNFe;

TEST(EventoClasses, AuthorityFromTheKeyWhileNotSet) {
    TInfEvento ev;
    // Without a key the authority is 0. With this key the test expects 43, the key's leading
    // digits, until SetcOrgao overrides the value.
    EXPECT_EQ(ev.cOrgao(), 0);  // no key
    ev.chNFe = "43240511222333000181650010000001231123456788";
    EXPECT_EQ(ev.cOrgao(), 43);
    ev.SetcOrgao(91);
    EXPECT_EQ(ev.cOrgao(), 91);
    TInfEvento letras;
    // A key that starts with letters yields 0 as well.
    letras.chNFe = "NFe432405";
    EXPECT_EQ(letras.cOrgao(), 0);
}

TEST(EventoClasses, DescriptionsAndCodes) {
    TInfEvento ev;
    EXPECT_EQ(ev.DescEvento(), "");
    ev.tpEvento = teCancelamento;
    EXPECT_EQ(ev.DescEvento(), "Cancelamento");
    EXPECT_EQ(ev.TipoEvento(), "110111");
    // DescricaoTipoEvento has texts of its own, separate from DescEvento, and returns "Não
    // Definido" for types it does not describe.
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(teCancelamento), "CANCELAMENTO DE NF-e");
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(teCancSubst), "Cancelamento por substituicao");
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(teAtualizacaoDataPrevisaoEntrega), "Não Definido");
    EXPECT_EQ(TInfEvento::DescricaoTipoEvento(teGTV), "Não Definido");
}

TEST(EventoClasses, ConditionsOfUseAndNewItems) {
    TDetEvento d;
    // Setting the empty text restores CCondUsoCCe.
    d.SetxCondUso("");
    EXPECT_EQ(d.xCondUso(), CCondUsoCCe);
    d.SetxCondUso("Outro texto");
    EXPECT_EQ(d.xCondUso(), "Outro texto");
    // New appends the item and returns it, so index 0 reaches the same item afterwards.
    EXPECT_EQ(d.detPag.New().tBand, bcVisa);
    EXPECT_EQ(d.detPag[0].indPag, ipVista);
    // The event's autXML is its own type, apart from the document's.
    static_assert(!std::is_same_v<EventoNFe::TautXMLCollectionItem, ::TautXMLCollectionItem>);
}
