/*
 * Implements the buffered record set. Rows live in cells_ as one flat vector, FieldCount values
 * per row, and cur_ is the current row. Edits go to a separate editRow_, which Post copies into
 * cells_ after the subclass's Apply hooks have run. Open and ReloadRows take rows from the
 * subclass's DoOpen, and navigation posts a pending edit first. Each change fires the user events,
 * tells the watchers and calls MasterChanged on every detail. Masters and details hold raw
 * pointers to each other, which SetMasterSource and the destructor unlink.
 */
#include "platform/db/DbRecordSet.h"

#include "platform/db/EDatabaseError.h"

#include <algorithm>

TDbRecordSet::TDbRecordSet() = default;

TDbRecordSet::~TDbRecordSet() {
    SetMasterSource(nullptr);
    // Details are unlinked too, so none keeps a pointer to this destroyed master.
    for (TDbRecordSet* d : details_) d->master_ = nullptr;
}

void TDbRecordSet::Fire(const TDbEvent& event) {
    // An unassigned event is skipped.
    if (event) event(*this);
}

int TDbRecordSet::AddWatcher(TDbWatcher watcher) {
    // Ids start at 1 and only increase, so a removed id is never handed out again by this record
    // set.
    watchers_.emplace_back(++nextWatcher_, std::move(watcher));
    return nextWatcher_;
}

void TDbRecordSet::RemoveWatcher(int id) {
    std::erase_if(watchers_, [id](const auto& w) { return w.first == id; });
}

void TDbRecordSet::Tell(TDataChange change, int field) {
    // A copy: a watcher may add or remove watchers while it is told.
    auto watchers = watchers_;
    for (const auto& [id, watcher] : watchers) watcher(change, field);
}

void TDbRecordSet::CheckActive() const {
    if (!Active()) throw EDatabaseError("O conjunto de dados está fechado");
}

void TDbRecordSet::CheckEditMode() const {
    if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert)
        throw EDatabaseError("O conjunto de dados não está em edição ou inserção");
}

void TDbRecordSet::CheckCanModify() const {
    CheckActive();
    if (!CanModify()) throw EDatabaseError("O conjunto de dados é somente leitura");
}

void TDbRecordSet::CheckBrowseMode() {
    CheckActive();
    if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) Post();
}

void TDbRecordSet::ReloadRows() {
    defs_.Clear();
    cells_.clear();
    try {
        DoOpen(defs_, cells_);
    } catch (...) {
        defs_.Clear();
        cells_.clear();
        // A failing DoOpen leaves the set closed with no fields or rows, and the error reaches the
        // caller.
        state_ = TDataSetState::Inactive;
        throw;
    }
    size_t n = defs_.Count();
    nullRow_.clear();
    // Typed nulls, one per field: the starting values of an inserted record and what an empty set
    // shows.
    for (const TDbFieldDef& d : defs_) nullRow_.push_back(TDbValue::Null(d.Type, d.Scale));
    while (fields_.size() < n) fields_.push_back(std::make_unique<TDbField>(*this, static_cast<int>(fields_.size())));
    state_ = TDataSetState::Browse;
    SetCurrent(0);
    Tell(TDataChange::Data);
}

void TDbRecordSet::Open() {
    if (Active()) return;
    Fire(BeforeOpen);
    ReloadRows();
    // SetCurrent sets bof_ only when empty; after Open it is true even when rows exist.
    bof_ = true;
    Fire(AfterOpen);
    // AfterScroll fires only when there is a record to stand on.
    if (!IsEmpty()) Fire(AfterScroll);
    NotifyDetails();
}

void TDbRecordSet::Close() {
    if (!Active()) return;
    Fire(BeforeClose);
    state_ = TDataSetState::Browse;  // a pending edit is dropped
    DoClose();
    cells_.clear();
    editRow_.clear();
    state_ = TDataSetState::Inactive;
    cur_ = 0;
    eof_ = bof_ = true;
    Fire(AfterClose);
    NotifyDetails();
    Tell(TDataChange::Data);
}

int TDbRecordSet::RecordCount() const {
    size_t n = defs_.Count();
    // With no fields there are no records; this also avoids a division by zero.
    return n ? static_cast<int>(cells_.size() / n) : 0;
}

int TDbRecordSet::RecNo() const {
    if (!Active() || IsEmpty() || state_ == TDataSetState::Insert) return 0;
    return cur_ + 1;
}

void TDbRecordSet::SetCurrent(int index) {
    int count = RecordCount();
    // Clamped into range: with 5 records, 7 becomes 4 and -1 becomes 0; with none, 0.
    cur_ = std::clamp(index, 0, std::max(count - 1, 0));
    // Both flags are true only when the set is empty; First, Last, Next and Prior set them at the
    // ends.
    eof_ = count == 0;
    bof_ = count == 0;
}

void TDbRecordSet::Scrolled() {
    Fire(AfterScroll);
    NotifyDetails();
    Tell(TDataChange::Data);
}

void TDbRecordSet::GoTo(int index) {
    SetCurrent(index);
    Scrolled();
}

void TDbRecordSet::First() {
    CheckBrowseMode();
    GoTo(0);
    // Set after GoTo, because SetCurrent clears bof_ whenever there are rows.
    bof_ = true;
}

void TDbRecordSet::Last() {
    CheckBrowseMode();
    // On an empty set this asks for -1, which SetCurrent clamps to 0.
    GoTo(RecordCount() - 1);
    eof_ = true;
}

void TDbRecordSet::Next() {
    CheckBrowseMode();
    // At the last record Next neither moves nor fires AfterScroll; it only sets eof_.
    if (cur_ + 1 >= RecordCount()) {
        eof_ = true;
        return;
    }
    GoTo(cur_ + 1);
}

void TDbRecordSet::Prior() {
    CheckBrowseMode();
    if (cur_ == 0) {
        bof_ = true;
        return;
    }
    GoTo(cur_ - 1);
}

void TDbRecordSet::SetRecNo(int recNo) {
    CheckBrowseMode();
    GoTo(recNo - 1);
}

bool TDbRecordSet::Locate(const std::string& fields, const std::vector<TDbValue>& values) {
    CheckBrowseMode();
    std::vector<int> columns;
    size_t start = 0;
    for (;;) {
        size_t sep = fields.find(';', start);
        // When no ';' is left, sep is npos and substr takes the rest, so "A;B" gives two columns;
        // each name must exist or FieldByName throws.
        columns.push_back(FieldByName(fields.substr(start, sep - start)).Index());
        if (sep == std::string::npos) break;
        start = sep + 1;
    }
    if (columns.size() != values.size())
        throw EDatabaseError("Locate: " + std::to_string(columns.size()) + " campo(s) e " +
                             std::to_string(values.size()) + " valor(es)");
    int count = RecordCount();
    for (int row = 0; row < count; ++row) {
        const TDbValue* r = RowAt(row);
        bool match = true;
        // Exact Equals on every listed field; the first matching row wins, and with no match the
        // position stays as it was.
        for (size_t i = 0; i < columns.size() && match; ++i) match = r[columns[i]].Equals(values[i]);
        if (match) {
            GoTo(row);
            return true;
        }
    }
    return false;
}

void TDbRecordSet::StartInsert(int position) {
    CheckCanModify();
    CheckBrowseMode();
    Fire(BeforeInsert);
    editRow_ = nullRow_;
    // No field counts as assigned yet; ApplyInsert receives this vector.
    modified_.assign(defs_.Count(), false);
    // The row index the new record takes at Post: Append gives RecordCount, so it lands at the
    // end.
    insertAt_ = position;
    state_ = TDataSetState::Insert;
    try {
        Fire(OnNewRecord);
    } catch (...) {
        // If OnNewRecord throws, the set returns to browsing and no record is added.
        state_ = TDataSetState::Browse;
        throw;
    }
    Fire(AfterInsert);
    NotifyDetails();
    Tell(TDataChange::State);
}

void TDbRecordSet::Append() { StartInsert(RecordCount()); }

void TDbRecordSet::Insert() { StartInsert(IsEmpty() ? 0 : cur_); }

void TDbRecordSet::Edit() {
    CheckCanModify();
    if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) return;
    // There is no row to edit, so a new one is started at the end instead.
    if (IsEmpty()) {
        Append();
        return;
    }
    Fire(BeforeEdit);
    const TDbValue* row = RowAt(cur_);
    // cells_ is untouched until Post, so Cancel only has to drop this copy.
    editRow_.assign(row, row + defs_.Count());
    modified_.assign(defs_.Count(), false);
    state_ = TDataSetState::Edit;
    Tell(TDataChange::State);
}

bool TDbRecordSet::Modified() const {
    return std::find(modified_.begin(), modified_.end(), true) != modified_.end() &&
           (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert);
}

void TDbRecordSet::Post() {
    CheckActive();
    if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) return;
    // Told before BeforePost, so bound views write what they hold into editRow_ first.
    Tell(TDataChange::UpdateRecord);
    Fire(BeforePost);
    size_t n = defs_.Count();
    const TDataSetState editing = state_;
    const int cursor = cur_;
    std::vector<TDbValue> before;
    if (state_ == TDataSetState::Insert) {
        ApplyInsert(editRow_, modified_);
        // With 3 fields and insertAt_ 2, the record goes in at cell 6, before the old third row.
        cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(insertAt_ * n), editRow_.begin(), editRow_.end());
        cur_ = insertAt_;
    } else {
        const TDbValue* old = RowAt(cur_);
        std::vector<bool> changed(n);
        // A field counts as changed only if it was assigned and differs, so a value set back to
        // its old one is not sent to ApplyUpdate.
        for (size_t i = 0; i < n; ++i) changed[i] = modified_[i] && !editRow_[i].Equals(old[i]);
        ApplyUpdate(editRow_, old, changed);
        // The old values are saved so a failing AfterPost can put them back.
        before.assign(old, old + n);
        std::copy(editRow_.begin(), editRow_.end(), cells_.begin() + static_cast<std::ptrdiff_t>(cur_ * n));
    }
    state_ = TDataSetState::Browse;
    eof_ = bof_ = false;
    std::vector<TDbValue> typed = std::move(editRow_);
    editRow_.clear();
    try {
        Fire(AfterPost);
    } catch (...) {
        // AfterPost commits the row: failing, it left nothing stored (the
        // caller undoes the write), so the record is back in editing with
        // what was typed, and a second Post writes it again.
        const auto row = cells_.begin() + static_cast<std::ptrdiff_t>(cur_ * n);
        if (editing == TDataSetState::Insert)
            cells_.erase(row, row + static_cast<std::ptrdiff_t>(n));
        else
            std::copy(before.begin(), before.end(), row);
        cur_ = cursor;
        editRow_ = std::move(typed);
        state_ = editing;
        Tell(TDataChange::State);
        throw;
    }
    NotifyDetails();
    Tell(TDataChange::State);
    Tell(TDataChange::Data);
}

void TDbRecordSet::Cancel() {
    if (state_ != TDataSetState::Edit && state_ != TDataSetState::Insert) return;
    state_ = TDataSetState::Browse;
    editRow_.clear();
    Fire(AfterCancel);
    NotifyDetails();
    Tell(TDataChange::State);
    Tell(TDataChange::Data);
}

void TDbRecordSet::Delete() {
    CheckCanModify();
    if (state_ == TDataSetState::Insert) {
        // Deleting a record still being inserted only discards it; no stored row is removed.
        Cancel();
        return;
    }
    Cancel();
    if (IsEmpty()) throw EDatabaseError("O conjunto de dados está vazio");
    Fire(BeforeDelete);
    // ApplyDelete runs before the erase, so if it throws the row stays in the buffer.
    ApplyDelete(RowAt(cur_));
    size_t n = defs_.Count();
    auto first = cells_.begin() + static_cast<std::ptrdiff_t>(cur_ * n);
    cells_.erase(first, first + static_cast<std::ptrdiff_t>(n));
    // Deleting the last row moves to the new last one: with 3 rows, deleting index 2 leaves cur_
    // at 1.
    SetCurrent(cur_);
    Fire(AfterDelete);
    Scrolled();
}

TDbField* TDbRecordSet::FindField(const std::string& name) {
    int i = defs_.IndexOf(name);
    return i < 0 ? nullptr : fields_[i].get();
}

TDbField& TDbRecordSet::FieldByName(const std::string& name) {
    TDbField* f = FindField(name);
    if (!f) throw EDatabaseError("Campo \"" + name + "\" não encontrado");
    return *f;
}

TDbField& TDbRecordSet::Fields(size_t index) {
    if (index >= defs_.Count()) throw EListError("Índice de campo fora da faixa: " + std::to_string(index));
    return *fields_[index];
}

const TDbValue& TDbRecordSet::CurrentValue(int index) const {
    if (state_ == TDataSetState::Edit || state_ == TDataSetState::Insert) return editRow_[index];
    // An empty set shows typed nulls rather than reading past the end of cells_.
    if (IsEmpty()) return nullRow_[index];
    return RowAt(cur_)[index];
}

void TDbRecordSet::SetFieldValue(int index, const TDbValue& value) {
    CheckEditMode();
    const TDbFieldDef& def = defs_[index];
    try {
        editRow_[index] = value.ConvertTo(def.Type, def.Scale);
    } catch (const EConvertError& e) {
        // A failed conversion is thrown again with the field name in front, and the field is not
        // marked modified.
        throw EConvertError("Campo \"" + def.Name + "\": " + e.what());
    }
    modified_[index] = true;
    Tell(TDataChange::Field, index);
}

void TDbRecordSet::SetMasterSource(TDbRecordSet* master) {
    if (master_) {
        auto& list = master_->details_;
        // Removed from any previous master first, so linking twice to the same master never lists
        // this set twice.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    master_ = master;
    if (master_) master_->details_.push_back(this);
}

void TDbRecordSet::NotifyDetails() {
    for (TDbRecordSet* d : details_) d->MasterChanged();
}
