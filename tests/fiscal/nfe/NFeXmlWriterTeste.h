#pragma once
// A model, its writer, and reading the written tree by paths of element names
// ("infNFe/ide/cUF", from the root's children; "det[2]" is the third det).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fiscal/model/FiscNFe.Classes.h"
#include "fiscal/nfe/FiscNFe.XmlWriter.h"
#include "fiscal/xml/FiscXmlNode.h"
#include "tests/support/TimeZoneGuard.h"

class NFeXmlWriterTeste : public ::testing::Test {
protected:
    TimeZoneGuard fuso{"America/Sao_Paulo"};  // the machine's offset is the default of the date-times
    TNFe nfe;
    TNFeXmlWriter writer{nfe};

    // Runs the writer and answers the document's text.
    std::string Gerar() {
        writer.GerarXml();
        return writer.Document().Xml();
    }

    // The element at the path, or nullptr.
    TFiscXmlNode* No(const std::string& caminho) const {
        TFiscXmlNode* no = writer.Document().Root();
        size_t i = 0;
        while (no && i < caminho.size()) {
            size_t fim = caminho.find('/', i);
            std::string parte = caminho.substr(i, fim == std::string::npos ? std::string::npos : fim - i);
            i = fim == std::string::npos ? caminho.size() : fim + 1;
            int indice = 0;
            if (size_t a = parte.find('['); a != std::string::npos) {
                indice = std::stoi(parte.substr(a + 1));
                parte = parte.substr(0, a);
            }
            auto todos = no->Childrens().FindAll(parte);
            no = indice < static_cast<int>(todos.size()) ? todos[indice] : nullptr;
        }
        return no;
    }

    bool Existe(const std::string& caminho) const { return No(caminho) != nullptr; }

    // The text of the element; "<ausente>" when it is not there.
    std::string Texto(const std::string& caminho) const {
        TFiscXmlNode* no = No(caminho);
        return no ? no->Content() : "<ausente>";
    }

    // The names of the element's children, in order ("" is the root).
    std::vector<std::string> Filhos(const std::string& caminho) const {
        TFiscXmlNode* no = caminho.empty() ? writer.Document().Root() : No(caminho);
        std::vector<std::string> nomes;
        if (!no) return nomes;
        for (const auto& filho : no->Childrens())
            if (filho->NodeType() == ntElement) nomes.push_back(filho->Name());
        return nomes;
    }

    // How many alert lines contain the text.
    int Alertas(const std::string& trecho) const {
        int n = 0;
        for (const std::string& a : writer.ListaDeAlertas) n += a.find(trecho) != std::string::npos;
        return n;
    }
};
