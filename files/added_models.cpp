/*
 * Keeps the table of added 3D models and moves it to and from the open document. Each model is a
 * fixed 64-byte block, then a size, then that many reference bytes; writer and reader share the
 * same offsets, so they must change together. Reading fills the caller's vector and leaves the
 * table alone until SetAddModels moves the result in.
 */
#include "files/added_models.h"

#include "files/be_bytes.h"
#include "files/block_io.h"
#include "foundation/field_codec.h"

AddModelT AddModel[kMaxAddModels];
int16_t NumAddModel = 0;
// An empty table counts as loaded, since it has no model file to open.
uint8_t AddModelsLoaded = 1;

namespace {

constexpr int kFixedBytes = 64;  // box 28, three vectors 36


}  // namespace

void SalvaAddModels() {
    scrivii(NumAddModel);
    for (int i = 0; i < NumAddModel && !uscita; ++i) {
        const AddModelT& m = AddModel[i];
        unsigned char b[kFixedBytes];
        be::PutVector(b, m.bounds.min);
        be::PutVector(b + 12, m.bounds.max);
        // Least significant byte first, unlike the floats around it: a flag of 1 is stored as 01
        // 00 00 00.
        for (int k = 0; k < 4; ++k) b[24 + k] = static_cast<unsigned char>(m.bounds.isEmpty >> (8 * k));
        be::PutVector(b + 28, m.translation);
        be::PutVector(b + 40, m.rotation);
        be::PutVector(b + 52, m.scale);
        WriteBlock(b, kFixedBytes);
        scrivilong(static_cast<int32_t>(m.alias.size()));
        WriteBlock(m.alias.data(), static_cast<int32_t>(m.alias.size()));
    }
}

void LeggiAddModels(std::vector<AddModelT>& models) {
    models.clear();
    int16_t n = leggii();
    if (!CountWithin(n, kMaxAddModels, "the number of added 3D models")) return;
    for (int i = 0; i < n && !uscita; ++i) {
        AddModelT m{};
        unsigned char b[kFixedBytes];
        ReadBlock(b, kFixedBytes);
        int32_t size = static_cast<int32_t>(leggilong());
        // After a failed read b may hold nothing usable, so it is not decoded.
        if (uscita) return;
        m.bounds.min = be::GetVector<TQ3Point3D>(b);
        m.bounds.max = be::GetVector<TQ3Point3D>(b + 12);
        m.bounds.isEmpty = 0;
        for (int k = 0; k < 4; ++k) m.bounds.isEmpty |= uint32_t(b[24 + k]) << (8 * k);
        m.translation = be::GetVector<TQ3Vector3D>(b + 28);
        m.rotation = be::GetVector<TQ3Vector3D>(b + 40);
        m.scale = be::GetVector<TQ3Vector3D>(b + 52);
        if (size < 0) {
            DocumentDamaged("the size of an added 3D model's file reference");
            return;
        }
        if (!FileHolds(size, 1)) return;
        // False with uscita still clear means an empty or skipped reference; the file then stands
        // at the next model.
        ReadHeldBlock(size, m.alias, true);
        models.push_back(std::move(m));
    }
}

void SetAddModels(std::vector<AddModelT>&& models) {
    ClearAddModels();
    NumAddModel = static_cast<int16_t>(models.size());
    for (size_t i = 0; i < models.size(); ++i) AddModel[i] = std::move(models[i]);
    if (NumAddModel > 0) AddModelsLoaded = 0;
}

void ClearAddModels() {
    for (auto& m : AddModel) m = AddModelT{};
    NumAddModel = 0;
    AddModelsLoaded = 1;
}
