#pragma once
// A table held only in memory: fields defined by the program (or copied from
// another record set), the same navigation, editing and events as the
// database datasets, nothing written anywhere. Closing drops the records.
#include "platform/db/DbRecordSet.h"

#include <string>
#include <vector>

class TDbMemTable : public TDbRecordSet {
public:
    // Field definitions, while the table is closed.
    void AddFieldDef(const std::string& name, TFieldType type, int size = 0, int scale = 0);
    void ClearFieldDefs();

    // Closes, takes the structure and every record of `source`, and opens.
    void CopyDataSet(TDbRecordSet& source);

protected:
    void DoOpen(TDbFieldDefs& defs, std::vector<TDbValue>& cells) override;
    bool CanModify() const override { return true; }

private:
    void CheckInactive() const;

    TDbFieldDefs definitions_;
    std::vector<TDbValue> initial_;  // records the next Open starts with
};
