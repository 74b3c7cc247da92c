/*
 * Forwards a field's definition, value reads and writes to its owner record set by column index.
 */
#include "platform/db/DbField.h"

#include "platform/db/DbRecordSet.h"

const TDbFieldDef& TDbField::Def() const { return owner_.FieldDefs()[index_]; }

const TDbValue& TDbField::Value() const { return owner_.CurrentValue(index_); }

void TDbField::SetValue(const TDbValue& value) { owner_.SetFieldValue(index_, value); }
