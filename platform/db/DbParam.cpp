/*
 * Maps the markers of a statement to parameters, one per distinct name compared through
 * TDbFieldDefs::Upper. Rebuild carries over the values of names kept and records, in markerParam_,
 * which parameter each marker uses. CollectValues turns that back into one value per marker for
 * execution.
 */
#include "platform/db/DbParam.h"

#include "platform/db/DbFieldDefs.h"
#include "platform/db/EDatabaseError.h"

void TDbParams::Rebuild(const std::vector<std::string>& markers) {
    std::vector<std::unique_ptr<TDbParam>> old = std::move(params_);
    params_.clear();
    markers_ = markers;
    markerParam_.clear();
    for (const std::string& name : markers) {
        std::string key = TDbFieldDefs::Upper(name);
        size_t index = 0;
        while (index < params_.size() && TDbFieldDefs::Upper(params_[index]->Name()) != key) ++index;
        if (index == params_.size()) {
            auto param = std::make_unique<TDbParam>(name);
            for (auto& p : old)
                if (p && TDbFieldDefs::Upper(p->Name()) == key) param->SetValue(p->Value());
            params_.push_back(std::move(param));
        }
        markerParam_.push_back(index);
    }
}

TDbParam* TDbParams::Find(const std::string& name) {
    std::string key = TDbFieldDefs::Upper(name);
    for (auto& p : params_)
        if (TDbFieldDefs::Upper(p->Name()) == key) return p.get();
    return nullptr;
}

TDbParam& TDbParams::ByName(const std::string& name) {
    TDbParam* p = Find(name);
    if (!p) throw EDatabaseError("Parâmetro \"" + name + "\" não encontrado");
    return *p;
}

void TDbParams::CollectValues(std::vector<TDbValue>& out) const {
    out.clear();
    // One value per marker, so a parameter used twice is sent twice.
    for (size_t index : markerParam_) out.push_back(params_[index]->Value());
}
