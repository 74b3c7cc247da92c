#pragma once
// The columns of a record set: name, type, size and, for database columns,
// the table and column they come from. Names are looked up case-insensitively.
#include "platform/db/DbValue.h"

#include <string>
#include <unordered_map>
#include <vector>

struct TDbFieldDef {
    std::string Name;        // as the statement names it (alias)
    TFieldType Type = TFieldType::Unknown;
    int Size = 0;            // characters for texts, bytes otherwise
    int Scale = 0;           // digits after the point of a NUMERIC
    std::string Relation;    // table of origin ("" for expressions)
    std::string Column;      // column of origin in that table
};

class TDbFieldDefs {
public:
    void Clear();
    void Add(TDbFieldDef def);
    size_t Count() const { return defs_.size(); }
    const TDbFieldDef& operator[](size_t i) const { return defs_[i]; }
    // -1 when no field has that name.
    int IndexOf(const std::string& name) const;
    auto begin() const { return defs_.begin(); }
    auto end() const { return defs_.end(); }

    static std::string Upper(const std::string& name);

private:
    std::vector<TDbFieldDef> defs_;
    std::unordered_map<std::string, int> index_;
};
