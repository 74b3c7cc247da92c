/*
 * Keeps field definitions in column order beside a map from upper-cased name to index, so IndexOf
 * finds a name whatever its letter case.
 */
#include "platform/db/DbFieldDefs.h"

void TDbFieldDefs::Clear() {
    defs_.clear();
    index_.clear();
}

void TDbFieldDefs::Add(TDbFieldDef def) {
    // A repeated name keeps pointing at its first column, as lookups expect.
    index_.emplace(Upper(def.Name), static_cast<int>(defs_.size()));
    defs_.push_back(std::move(def));
}

int TDbFieldDefs::IndexOf(const std::string& name) const {
    auto it = index_.find(Upper(name));
    return it == index_.end() ? -1 : it->second;
}

// Only ASCII a–z change; other bytes, accented letters included, stay as they are.
std::string TDbFieldDefs::Upper(const std::string& name) {
    std::string s = name;
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}
