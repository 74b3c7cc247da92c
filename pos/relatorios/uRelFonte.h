#pragma once
// A dataset of the database layer as the rows of a report section: the
// report walks it with First/Next and reads its current row's fields. A
// closed dataset has no rows. Numbers keep their scale (a NUMERIC(15,3)
// quantity prints with three places), dates, times and timestamps keep
// their kind. The dataset may be given later (Liga); until then there are
// no rows.
#include "platform/db/DbRecordSet.h"
#include "platform/report/ReportDataSource.h"

class TRelFonte : public TReportDataSource {
public:
    TRelFonte() = default;
    explicit TRelFonte(TDbRecordSet& dados) : dados_(&dados) {}
    void Liga(TDbRecordSet* dados) { dados_ = dados; }
    TDbRecordSet* Dados() const { return dados_; }

    void First() override {
        if (Ativa()) dados_->First();
    }
    void Next() override { dados_->Next(); }
    bool Eof() const override { return !Ativa() || dados_->Eof(); }
    // Raises EDatabaseError for a field the dataset does not have.
    TReportValue Valor(const std::string& campo) const override;

    static TReportValue Converte(const TDbValue& v);

private:
    bool Ativa() const { return dados_ && dados_->Active(); }

    TDbRecordSet* dados_ = nullptr;
};
