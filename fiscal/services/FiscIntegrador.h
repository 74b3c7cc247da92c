#pragma once
// The link to an outside fiscal-integration component (the state's
// integrator that some states place between the point of sale and the tax
// authority). The vendor's integrator is a Windows program and does not run
// here: this class is only the end of the link the fiscal component holds,
// and it tells every component linked to it when it goes away, so that none
// keeps a dangling link. Nothing in this system links one.
#include <vector>

class TFiscDFe;

class TFiscIntegrador {
public:
    TFiscIntegrador() = default;
    virtual ~TFiscIntegrador();
    TFiscIntegrador(const TFiscIntegrador&) = delete;
    TFiscIntegrador& operator=(const TFiscIntegrador&) = delete;

    // The components whose Integrador is this one.
    const std::vector<TFiscDFe*>& Componentes() const { return FComponentes; }

private:
    friend class TFiscDFe;
    void Ligar(TFiscDFe* componente);
    void Desligar(TFiscDFe* componente);

    std::vector<TFiscDFe*> FComponentes;
};
