#pragma once
// A named parameter of a query and the list of them. A name that appears
// several times in the statement is one parameter. Values are kept until
// changed, and converted to the parameter's SQL type when the statement runs.
#include "platform/db/DbValue.h"

#include <memory>
#include <string>
#include <vector>

class TDbParam {
public:
    explicit TDbParam(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    const TDbValue& Value() const { return value_; }
    bool IsNull() const { return value_.IsNull(); }

    void SetValue(TDbValue value) { value_ = std::move(value); }
    TDbParam& operator=(TDbValue value) { SetValue(std::move(value)); return *this; }
    void Clear() { value_ = TDbValue(); }
    void SetInteger(int v) { value_ = TDbValue(v); }
    void SetInt64(std::int64_t v) { value_ = TDbValue(v); }
    void SetCurrency(Currency v) { value_ = TDbValue(v); }
    void SetDouble(double v) { value_ = TDbValue(v); }
    void SetString(std::string v) { value_ = TDbValue(std::move(v)); }
    void SetDateTime(TDateTime v) { value_ = TDbValue(v); }
    void SetDate(TDateTime v) { value_ = TDbValue::DateValue(v); }
    void SetTime(TDateTime v) { value_ = TDbValue::TimeValue(v); }
    void SetBlob(std::string bytes) { value_ = TDbValue::BlobValue(std::move(bytes), false); }
    void SetMemo(std::string text) { value_ = TDbValue::BlobValue(std::move(text), true); }

private:
    std::string name_;
    TDbValue value_;
};

class TDbParams {
public:
    // The parameters for these marker names; values of names kept are kept.
    void Rebuild(const std::vector<std::string>& markers);
    size_t Count() const { return params_.size(); }
    TDbParam& operator[](size_t i) { return *params_[i]; }
    TDbParam* Find(const std::string& name);
    TDbParam& ByName(const std::string& name);  // raises EDatabaseError when missing
    // One value per marker, in marker order.
    void CollectValues(std::vector<TDbValue>& out) const;
    const std::vector<std::string>& Markers() const { return markers_; }

private:
    std::vector<std::unique_ptr<TDbParam>> params_;
    std::vector<std::string> markers_;
    std::vector<size_t> markerParam_;  // index into params_ of each marker
};
