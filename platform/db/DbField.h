/*
 * Gives one column of a record set a typed interface while storing only the owner and the column
 * index. Every getter reads the owner's FieldDefs and CurrentValue afresh, and every setter wraps
 * its argument in a TDbValue for the owner's SetFieldValue.
 */
#pragma once
// A field of a record set: its definition and the value of the current record
// (or of the record being edited). Setters work in edit and insert state and
// convert the value to the field's type.
#include "platform/db/DbFieldDefs.h"
#include "platform/db/DbValue.h"

class TDbRecordSet;

class TDbField {
public:
    // Copying is deleted. The owner is held by reference and must outlive the field.
    TDbField(TDbRecordSet& owner, int index) : owner_(owner), index_(index) {}
    TDbField(const TDbField&) = delete;

    const TDbFieldDef& Def() const;
    const std::string& FieldName() const { return Def().Name; }
    TFieldType DataType() const { return Def().Type; }
    int Size() const { return Def().Size; }
    int Scale() const { return Def().Scale; }
    int Index() const { return index_; }

    const TDbValue& Value() const;
    // Getters convert the owner's value on each call, so they follow whichever record is current.
    bool IsNull() const { return Value().IsNull(); }
    int AsInteger() const { return Value().AsInteger(); }
    std::int64_t AsInt64() const { return Value().AsInt64(); }
    Currency AsCurrency() const { return Value().AsCurrency(); }
    double AsDouble() const { return Value().AsDouble(); }
    bool AsBoolean() const { return Value().AsBoolean(); }
    std::string AsString() const { return Value().AsString(); }
    TDateTime AsDateTime() const { return Value().AsDateTime(); }
    // Returns a reference into the owner's value, valid only while that value is.
    const std::string& AsBlob() const { return Value().AsBlob(); }

    void SetValue(const TDbValue& value);
    TDbField& operator=(const TDbValue& value) { SetValue(value); return *this; }
    void Clear() { SetValue(TDbValue()); }
    void SetInteger(int v) { SetValue(TDbValue(v)); }
    void SetInt64(std::int64_t v) { SetValue(TDbValue(v)); }
    void SetCurrency(Currency v) { SetValue(TDbValue(v)); }
    void SetDouble(double v) { SetValue(TDbValue(v)); }
    void SetBoolean(bool v) { SetValue(TDbValue(v)); }
    void SetString(const std::string& v) { SetValue(TDbValue(v)); }
    void SetDateTime(TDateTime v) { SetValue(TDbValue(v)); }
    void SetBlob(const std::string& bytes) { SetValue(TDbValue::BlobValue(bytes, false)); }

private:
    TDbRecordSet& owner_;
    int index_;
};
