#pragma once
// The rows a section of a report runs over. The report moves through them
// with First/Next/Eof and reads the current row's fields by name.
#include <functional>
#include <string>

#include "platform/report/ReportValue.h"

class TReportDataSource {
public:
    virtual ~TReportDataSource() = default;

    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    // The current row's field; raises Exception when the field is unknown.
    virtual TReportValue Valor(const std::string& campo) const = 0;

    // A field of the current row, read when the report prints it.
    std::function<TReportValue()> Campo(std::string campo) const {
        return [this, campo = std::move(campo)] { return Valor(campo); };
    }
};
