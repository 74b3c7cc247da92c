#pragma once
// A query whose records can be inserted, edited and deleted. Post and Delete
// write to the update table with statements made from the dataset's fields:
// INSERT of the fields assigned, UPDATE of the fields changed, DELETE, each
// locating the row by its key fields, on the dataset's transaction (nothing
// is committed here). The written row comes back from the database
// (RETURNING), so values set by defaults and triggers appear at once.
//
// Update table: UpdateTableName, or the table of a simple
// "select ... from T" (no join, no list of tables). Key: KeyFields
// ("A;B", field names of the dataset), or the table's primary key.
#include "platform/db/DbQuery.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TDbDataSet : public TDbQuery {
public:
    using TDbQuery::TDbQuery;

    std::string UpdateTableName;
    std::string KeyFields;

    // Runs the query again and returns to the same record (by key when
    // there is one, otherwise by position).
    void Refresh();

protected:
    bool CanModify() const override { return true; }
    void ApplyInsert(std::vector<TDbValue>& row, const std::vector<bool>& assigned) override;
    void ApplyUpdate(std::vector<TDbValue>& row, const TDbValue* oldRow, const std::vector<bool>& changed) override;
    void ApplyDelete(const TDbValue* row) override;

private:
    struct TTarget {
        std::string Table;          // quoted, as stored
        std::vector<int> Writable;  // fields that are columns of the table
        std::vector<int> Keys;      // key fields
    };
    TTarget ResolveTarget();
    std::vector<std::string> PrimaryKey(const std::string& table);
    std::string Column(int field) const;  // quoted column name of a field
    std::string KeyCondition(const TTarget& target) const;
    std::string Returning(const TTarget& target) const;
    TDbStatement& Statement(const std::string& sql);
    // Runs a generated statement; with RETURNING, copies the row back.
    void RunWrite(const std::string& sql, std::vector<TDbValue>& values, const TTarget& target,
                  std::vector<TDbValue>* row);

    std::map<std::string, std::unique_ptr<TDbStatement>> statements_;
    std::map<std::string, std::vector<std::string>> primaryKeys_;
    std::vector<TDbValue> fetched_;
};
