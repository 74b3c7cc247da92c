/*
 * Keeps the table's field definitions and a pending set of starting rows apart from the open
 * record set. Definitions change only while the table is closed. DoOpen hands both to the base
 * class on each Open, so an Open after CopyDataSet starts with the copied rows, and a later one
 * starts empty.
 */
#include "platform/db/DbMemTable.h"

#include "platform/db/EDatabaseError.h"

void TDbMemTable::CheckInactive() const {
    if (Active()) throw EDatabaseError("A estrutura da tabela não pode mudar com ela aberta");
}

void TDbMemTable::AddFieldDef(const std::string& name, TFieldType type, int size, int scale) {
    CheckInactive();
    if (definitions_.IndexOf(name) >= 0) throw EDatabaseError("Campo \"" + name + "\" repetido");
    // Scale is kept only for Numeric fields; any other type stores 0 whatever scale is passed.
    definitions_.Add({name, type, size, type == TFieldType::Numeric ? scale : 0, {}, {}});
}

void TDbMemTable::ClearFieldDefs() {
    CheckInactive();
    definitions_.Clear();
}

void TDbMemTable::CopyDataSet(TDbRecordSet& source) {
    // The source is checked before anything here changes, so a closed source leaves this table as
    // it was.
    source.CheckActive();
    Close();
    definitions_.Clear();
    for (const TDbFieldDef& d : source.FieldDefs()) definitions_.Add({d.Name, d.Type, d.Size, d.Scale, {}, {}});
    initial_.clear();
    for (int row = 0; row < source.RecordCount(); ++row) {
        const TDbValue* r = source.RowAt(row);
        // Each source row is a run of FieldCount values starting at RowAt, appended flat in row
        // order.
        initial_.insert(initial_.end(), r, r + source.FieldCount());
    }
    Open();
}

void TDbMemTable::DoOpen(TDbFieldDefs& defs, std::vector<TDbValue>& cells) {
    for (const TDbFieldDef& d : definitions_) defs.Add(d);
    cells = std::move(initial_);
    // A moved-from vector is valid but its contents are unspecified; clearing it makes every later
    // Open start empty unless CopyDataSet fills it again.
    initial_.clear();
}
