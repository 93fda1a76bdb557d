/*
 * Turns the scene of the open 3D window into an export file. FaiQD3DMetafile brings the document
 * up to date and passes RunExport a callback, which walks the terrain objects and then the added
 * models. The two 3DMF forms go object by object through a MetafileWriter, while 3DS first gathers
 * placed triangle sets into one list. Terrain and models get the same shift, so they stay aligned,
 * and both routes send their bytes through ToExportFile.
 */
#include "view3d/export3d.h"

#include <algorithm>

#include "files/export_file.h"
#include "files/file_commands.h"
#include "foundation/field_codec.h"
#include "foundation/file_errors.h"
#include "platform/scene3d/scene_export.h"
#include "platform/text_encoding.h"
#include "terrain/shell_services.h"
#include "files/added_models.h"
#include "terrain/view3d_services.h"
#include "view3d/view3d_resources.h"

using namespace scene3d;

namespace {

// The export file's bytes in blocks; false once a write failed (alerted).
bool ToExportFile(const uint8_t* bytes, size_t count) {
    // Blocks of 1,048,576 bytes keep each count within int32_t: 2,500,000 bytes go out as two full
    // blocks and one of 402,848. With uscita already set, nothing is written and the answer is
    // false.
    constexpr size_t kBlock = 1 << 20;
    for (size_t at = 0; at < count && !uscita; at += kBlock)
        writeBlockDisco(bytes + at, int32_t(std::min(kBlock, count - at)));
    return !uscita;
}

// The clamp keeps loops inside the model tables whatever NumAddModel holds.
int ModelCount() { return std::clamp<int>(NumAddModel, 0, kMaxAddModels); }

// Model i's transforms, the translate moved by shift.
std::array<std::shared_ptr<Transform>, 5> ShiftedTransforms(int i, const Vec3& shift) {
    // Copying the array copies pointers, so the translate is replaced by a new object; changing it
    // in place would move the model in the displayed scene too.
    std::array<std::shared_ptr<Transform>, 5> t = AddModelScenes[i].transforms;
    if (t[0]) {
        auto moved = std::make_shared<Transform>(t[0]->matrix);
        moved->matrix.m[0][3] += shift.x, moved->matrix.m[1][3] += shift.y, moved->matrix.m[2][3] += shift.z;
        t[0] = moved;
    }
    return t;
}

void ScriviModello(MetafileWriter& w, int i, const Vec3& shift) {
    const AddModelScene& m = AddModelScenes[i];
    if (!m.group) return;
    const auto transforms = ShiftedTransforms(i, shift);
    for (const ObjectRef& o : m.group->Objects()) {
        if (!o || o->IsA(kTypeLight)) continue;  // the scene's lights are not the model's
        // Push and Pop confine the five transforms to one object; otherwise they would pile up on
        // the next.
        w.Push();
        for (const auto& t : transforms)
            if (t) w.Write(*t);
        w.Write(*o);
        w.Pop();
    }
}

void ScriviGruppo(MetafileWriter& w, const _documentRecord& doc, const Vec3& shift) {
    Matrix4 model;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) model.m[i][j] = doc.modelMatrix[i][j];
    const Transform matrix(model);
    if (doc.modelGroup)
        for (const ObjectRef& o : doc.modelGroup->Objects()) {
            if (!o) continue;
            for (const auto& style : {doc.interpolationStyleObject, doc.backfacingStyleObject, doc.fillStyleObject})
                if (style) w.Write(*style);
            w.Write(matrix);
            w.Write(*o, shift);
        }
    for (int i = 0; i < ModelCount(); ++i) ScriviModello(w, i, shift);
}

// The product runs in the order ScriviModello writes the transforms, so a point is scaled first,
// then rotated, and translated last.
Matrix4 ModelMatrix(int i) {
    Matrix4 m;
    for (const auto& t : AddModelScenes[i].transforms)
        if (t) m = m * t->matrix;
    return m;
}

}  // namespace

Vec3 ExportShift3D(const _documentRecord& doc) {
    // The first triangle set decides for the whole scene: an origin of (500000, 4000000, 100)
    // gives a shift of (-500000, -4000000, -100).
    if (doc.modelGroup)
        for (const ObjectRef& o : doc.modelGroup->Objects())
            if (auto* s = dynamic_cast<const TriangleSet*>(o.get())) return {-s->origin.x, -s->origin.y, -s->origin.z};
    return {};
}

std::string ExportName3D(int16_t kind) {
    const char* extension = kind == kExport3D3DS ? ".3ds" : ".3dmf";
    std::string name = SuggestedExportName(UntitledName(), extension);
    if (name.empty() || name[0] == '.') name = platform::ToUtf8(UntitledName()) + extension;
    return name;
}

void ScriviGruppoSulFile3D(const _documentRecord& doc, int16_t kind) {
    const Vec3 shift = ExportShift3D(doc);
    if (kind == kExport3D3DS) {
        std::vector<PlacedSet> sets;
        // Terrain sets carry the number 0 and those of model i the number i + 1.
        if (doc.modelGroup) CollectTriangleSets(*doc.modelGroup, Matrix4::Identity(), 0, sets);
        for (int i = 0; i < ModelCount(); ++i)
            if (AddModelScenes[i].group) CollectTriangleSets(*AddModelScenes[i].group, ModelMatrix(i), i + 1, sets);
        Write3DS(sets, shift, ToExportFile);
        return;
    }
    MetafileWriter w(kind == kExport3DText ? MetafileWriter::Form::kText : MetafileWriter::Form::kBinary,
                     ToExportFile);
    ScriviGruppo(w, doc, shift);
    w.Finish();
}

void FaiQD3DMetafile(int16_t kind) {
    if (!gQuickDraw3DOk || nowindow[k3DWindow]) return;
    // Rebuilds are deferred, so a pending one must run before the scene is written, or the old
    // surfaces would be exported.
    Flush3DRebuild();
    ExportFileRequest request;
    request.titleItem = kStrExport3DTitle;
    request.suggestedName = ExportName3D(kind);
    request.type = kind == kExport3DText ? "TEXT" : kind == kExport3DBinary ? "3DMF" : "3DS ";
    request.creator = "????";
    RunExport(request, [kind] { ScriviGruppoSulFile3D(gDocumento3D, kind); });
}
