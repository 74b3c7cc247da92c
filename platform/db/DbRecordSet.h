#pragma once
// A buffered record set: rows held in memory, a current record, navigation,
// insert/edit/post/cancel/delete with before/after events, and master-detail
// links. Subclasses say where rows come from (a query, nothing) and where
// posted changes go (the database, nowhere).
//
// Events receive the record set. An exception thrown by a Before* event (or
// by OnNewRecord) aborts the operation and reaches the caller. Moving to
// another record posts a pending edit; Close cancels it.
#include "platform/db/DbField.h"
#include "platform/db/DbFieldDefs.h"
#include "platform/db/DbValue.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum class TDataSetState { Inactive, Browse, Insert, Edit };

// What a watcher of a record set (a view bound to it) is told:
// Data: opened, closed, moved, rows read again, a record posted or deleted;
// State: editing or inserting started, or ended by post or cancel;
// Field: one field of the record being edited got a value (its index given);
// UpdateRecord: a post is about to start: views write what they hold.
enum class TDataChange { Data, State, Field, UpdateRecord };

class TDbRecordSet;
using TDbEvent = std::function<void(TDbRecordSet&)>;
using TDbWatcher = std::function<void(TDataChange change, int field)>;

class TDbRecordSet {
public:
    TDbRecordSet();
    virtual ~TDbRecordSet();
    TDbRecordSet(const TDbRecordSet&) = delete;
    TDbRecordSet& operator=(const TDbRecordSet&) = delete;

    TDbEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDbEvent BeforeInsert, OnNewRecord, AfterInsert, BeforeEdit;
    TDbEvent BeforePost, AfterPost, BeforeDelete, AfterDelete, AfterCancel, AfterScroll;

    // Watchers, apart from the single events above (which belong to the
    // record rules): any number of views may watch one record set. The id
    // returned removes the watcher; a watcher must be removed before it dies.
    int AddWatcher(TDbWatcher watcher);
    void RemoveWatcher(int id);

    void Open();
    void Close();
    bool Active() const { return state_ != TDataSetState::Inactive; }
    TDataSetState State() const { return state_; }

    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int RecNo() const;              // 1-based; 0 when empty or inserting
    void SetRecNo(int recNo);
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    // Moves to the first record whose fields ("A;B") equal the values exactly.
    bool Locate(const std::string& fields, const std::vector<TDbValue>& values);
    bool Locate(const std::string& field, const TDbValue& value) { return Locate(field, std::vector{value}); }

    void Append();
    void Insert();
    void Edit();       // on an empty record set, appends
    void Post();       // nothing outside edit and insert state
    void Cancel();
    void Delete();
    bool Modified() const;

    TDbField& FieldByName(const std::string& name);  // raises EDatabaseError when missing
    TDbField* FindField(const std::string& name);
    TDbField& Fields(size_t index);
    size_t FieldCount() const { return defs_.Count(); }
    const TDbFieldDefs& FieldDefs() const { return defs_; }

    // The value of field `index` in the current (or edited) record.
    const TDbValue& CurrentValue(int index) const;
    void SetFieldValue(int index, const TDbValue& value);

    // The stored values of record `index` (0-based), FieldCount of them.
    const TDbValue* RowAt(int index) const { return cells_.data() + static_cast<size_t>(index) * defs_.Count(); }
    void CheckActive() const;  // raises when closed

    // Makes this record set follow `master`: it is told (MasterChanged) after
    // the master opens, closes or moves, and after it starts inserting (a
    // new record has no details), posts or cancels. nullptr unlinks.
    void SetMasterSource(TDbRecordSet* master);
    TDbRecordSet* MasterSource() const { return master_; }

protected:
    // Fills the definitions and the rows (row after row, FieldCount values each).
    virtual void DoOpen(TDbFieldDefs& defs, std::vector<TDbValue>& cells) = 0;
    virtual void DoClose() {}
    virtual bool CanModify() const = 0;
    // Writes a posted record; may update `row` with values read back.
    virtual void ApplyInsert(std::vector<TDbValue>& row, const std::vector<bool>& assigned) {}
    virtual void ApplyUpdate(std::vector<TDbValue>& row, const TDbValue* oldRow, const std::vector<bool>& changed) {}
    virtual void ApplyDelete(const TDbValue* row) {}
    virtual void MasterChanged() {}

    int CurrentIndex() const { return cur_; }
    void GoTo(int index);  // moves and fires AfterScroll
    // Fetches the rows again (DoOpen) without closing; the caller positions.
    void ReloadRows();

private:
    void CheckBrowseMode();
    void CheckEditMode() const;
    void CheckCanModify() const;
    void StartInsert(int position);
    void Fire(const TDbEvent& event);
    void Scrolled();
    void NotifyDetails();
    void Tell(TDataChange change, int field = -1);
    void SetCurrent(int index);

    TDbFieldDefs defs_;
    std::vector<TDbValue> cells_;
    std::vector<std::unique_ptr<TDbField>> fields_;
    std::vector<TDbValue> nullRow_;
    std::vector<TDbValue> editRow_;
    std::vector<bool> modified_;
    TDataSetState state_ = TDataSetState::Inactive;
    int cur_ = 0;
    int insertAt_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    TDbRecordSet* master_ = nullptr;
    std::vector<TDbRecordSet*> details_;
    std::vector<std::pair<int, TDbWatcher>> watchers_;
    int nextWatcher_ = 0;
};
