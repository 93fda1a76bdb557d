/*
 * Brings model files into the 3D scene and keeps a reference by which each can be found again. A
 * file is read whole, parsed into a group, given its transforms and then measured for its bounding
 * box, in that order. AddModel holds the saved data and AddModelScenes the live objects; the two
 * are parallel by index, so each move or reset of a slot must touch both. A new model is built in
 * the slot just past the count, which rises after the load succeeds.
 */
#include "view3d/model_files.h"

#include <algorithm>
#include <filesystem>

#include "foundation/field_codec.h"
#include "foundation/file_errors.h"
#include "platform/alerts.h"
#include "platform/file_dialogs.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/scene3d/metafile_reader.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "terrain/shell_services.h"
#include "files/added_models.h"
#include "foundation/foundation_resources.h"
#include "view3d/view3d_resources.h"
#include "terrain/view3d_services.h"

using namespace scene3d;
namespace fs = std::filesystem;

// 536,870,912 bytes. It is compared with an int32_t size, so a limit of 2 GiB or more would no
// longer refuse large files.
int64_t ModelFileByteLimit = int64_t(512) << 20;

namespace {

constexpr unsigned char kMagic[4] = {'K', 'C', 'F', 'R'};

// A path is stored as a two-byte length, high byte first, then its bytes: 300 characters start
// with 1 and 44. Beyond 65,535 bytes the path is cut to fit the length.
void PutPath(std::vector<unsigned char>& out, const std::string& s) {
    const size_t n = std::min<size_t>(s.size(), 0xFFFF);
    out.push_back(uint8_t(n >> 8)), out.push_back(uint8_t(n));
    out.insert(out.end(), s.begin(), s.begin() + n);
}

// Needs at <= in.size(), since the subtraction is unsigned and would wrap. The caller starts at 6
// with at least 6 bytes, and at moves on only over bytes already checked.
bool GetPath(const std::vector<unsigned char>& in, size_t& at, std::string& s) {
    if (in.size() - at < 2) return false;
    const size_t n = size_t(in[at]) << 8 | in[at + 1];
    at += 2;
    if (in.size() - at < n) return false;
    s.assign(in.begin() + at, in.begin() + at + n);
    at += n;
    return true;
}

bool IsFile(const std::string& path) {
    // The error_code form makes an unreachable path answer false instead of throwing.
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// The model file's reason for failing, shown with item 31.
void SayUnreadable(const std::string& name, const std::string& why) {
    platform::ParamTextUtf8(platform::ToUtf8(platform::GetIndString(kStr3DMessages, kMsgModelUnreadable)), "“" + name + "”", why);
    platform::StopAlert(kAlert3DMessage);
}

// The whole file, opened for reading only; the file error alerted.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    int16_t ref = 0;
    platform::OSErr err = platform::FSOpenFile(path, platform::FileMode::Read, ref);
    if (err != platform::noErr) {
        ioerr2(err);
        // The error has been alerted; uscita goes back to 0 so that one bad model does not leave
        // the failure flag up for later disk work.
        uscita = 0;
        return false;
    }
    int32_t size = 0;
    err = platform::FSGetEOF(ref, size);
    // A negative size must be stopped here, because the cast to size_t below would turn it into a
    // huge allocation.
    if (err == platform::noErr && (size < 0 || size > ModelFileByteLimit)) {
        platform::FSCloseFile(ref);
        SayUnreadable(fs::path(path).filename().string(), "the file is larger than the program reads.");
        return false;
    }
    if (err == platform::noErr) {
        bytes.resize(size_t(size));
        int32_t count = size;
        err = platform::FSReadBytes(ref, count, bytes.data());
    }
    platform::FSCloseFile(ref);
    if (err != platform::noErr) {
        ioerr2(err);
        uscita = 0;
        return false;
    }
    return true;
}

// The transforms are made from the table's values at this moment, so after a change to AddModel[n]
// they must be made again. Their order matters: ModelMatrix and the bounding box apply them as
// listed.
void MakeTransforms(int16_t n) {
    const AddModelT& m = AddModel[n];
    AddModelScenes[n].transforms = {
        NewTranslateTransform({m.translation.x, m.translation.y, m.translation.z}),
        NewRotateTransform(0, m.rotation.x), NewRotateTransform(1, m.rotation.y), NewRotateTransform(2, m.rotation.z),
        NewScaleTransform({m.scale.x, m.scale.y, m.scale.z})};
}

platform::FileDialogRequest ModelDialog() {
    platform::FileDialogRequest r;
    r.kind = platform::FileDialogRequest::Kind::Open;
    r.clientName = "Kelvo C";
    r.title = platform::ToUtf8(platform::GetIndString(kStrTexts, kStrChooseModel));
    r.flags = platform::kNoTypePopup | platform::kAllReadableFiles;
    return r;
}

// Reads model i's file at path; one that cannot be read stays without a
// group (said by the reading).
void LoadModelAt(int16_t i, const std::string& path) {
    // The path travels to MyReadDocumentFile in the document record and is cleared afterwards, as
    // it is not kept there.
    gDocumento3D.modelFileSpec = path;
    MyReadDocumentFile(&gDocumento3D, i);
    gDocumento3D.modelFileSpec.clear();
}

}  // namespace

// Layout: the four marker bytes, 0, 1, then the relative and the absolute path, each with its
// length. For /p/models/x.3dmf and base /p that is 6 + (2 + 13) + (2 + 16) = 39 bytes. With no
// base folder, or no relative path to be had, the first path has length 0.
std::vector<unsigned char> MakeModelReference(const std::string& path, const std::string& baseFolder) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    std::string relative;
    if (!baseFolder.empty()) {
        const fs::path r = fs::relative(absolute, fs::absolute(baseFolder, ec), ec);
        // The generic form uses forward slashes on every platform.
        if (!ec) relative = r.generic_string();
    }
    std::vector<unsigned char> out(kMagic, kMagic + 4);
    out.push_back(0), out.push_back(1);
    PutPath(out, relative);
    PutPath(out, absolute.string());
    return out;
}

bool ResolveModelReference(const std::vector<unsigned char>& alias, const std::string& baseFolder, std::string& path,
                           std::string& name) {
    path.clear();
    name.clear();
    if (alias.size() >= 6 && std::equal(kMagic, kMagic + 4, alias.begin())) {
        size_t at = 6;
        std::string relative, absolute;
        if (!GetPath(alias, at, relative) || !GetPath(alias, at, absolute)) return false;
        name = fs::path(absolute.empty() ? relative : absolute).filename().string();
        // The relative path is tried first, so a project folder moved together with its models
        // finds its own copies even if a file remains at the old absolute place.
        if (!relative.empty() && !baseFolder.empty() && IsFile((fs::path(baseFolder) / relative).string())) {
            path = (fs::path(baseFolder) / relative).lexically_normal().string();
            return true;
        }
        if (IsFile(absolute)) {
            path = absolute;
            return true;
        }
        // The name is already set, so the caller can tell the user which file to look for.
        return false;
    }
    // An alias record from another system: only its file name is read (a
    // Str63 at byte 50); the file is looked for by asking.
    if (alias.size() > 50) {
        // The length byte is held to 63 and to the bytes present: a 60-byte record claiming 40
        // characters yields min(40, 63, 9) = 9.
        const size_t n = std::min<size_t>(alias[50], std::min<size_t>(63, alias.size() - 51));
        name = platform::MacRomanToUtf8(std::string_view(reinterpret_cast<const char*>(alias.data()) + 51, n));
    }
    return false;
}

std::string ModelBaseFolder() {
    // The folder of the current document, or the working folder while it has no path; references
    // are made and resolved against this same base.
    if (!myFSS.empty()) return fs::path(myFSS).parent_path().string();
    std::error_code ec;
    return fs::current_path(ec).string();
}

int16_t MyReadDocumentFile(_documentRecord* doc, int16_t n) {
    AddModelScene& s = AddModelScenes[n];
    // Cleared before reading, so each failure below leaves the slot without a group, which the
    // other methods take as not loaded.
    s.group = nullptr;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(doc->modelFileSpec, bytes)) return platform::fnOpnErr;
    platform::System().SetCursor(platform::kClockCursor);
    GroupRef group;
    std::string error;
    const bool ok = ReadMetafile(bytes, group, error);
    platform::System().SetCursor(platform::kArrowCursor);
    if (!ok) {
        SayUnreadable(fs::path(doc->modelFileSpec).filename().string(), error + ".");
        return platform::fnOpnErr;
    }
    // Group, transforms, box: MyGetBoundingBox returns at once without a group and measures the
    // model through its transforms, so both must be in place first.
    s.group = group;
    MakeTransforms(n);
    // Computed now, window or not: the plan's footprint needs the box.
    MyGetBoundingBox(n, AddModel[n].bounds);
    return 0;
}

void MyGetBoundingBox(int16_t n, TQ3BoundingBox& box) {
    const AddModelScene& s = AddModelScenes[n];
    // Without a group the box is left as it was, which preserves the one stored for a model whose
    // file is missing.
    if (!s.group) return;
    // The transforms go in ahead of the model so that they act on it: an unrotated model spanning
    // 0 to 1 in x, scaled by 2 and moved by 10, measures 10 to 12.
    Group placed;
    for (const auto& t : s.transforms)
        if (t) placed.Add(t);
    placed.Add(s.group);
    const BoundingBox b = View::GroupBounds(placed);
    box.isEmpty = b.isEmpty ? 1 : 0;
    if (b.isEmpty) {
        box.min = box.max = TQ3Point3D{0, 0, 0};
        return;
    }
    box.min = {float(b.min.x), float(b.min.y), float(b.min.z)};
    box.max = {float(b.max.x), float(b.max.y), float(b.max.z)};
}

// Fills slot NumAddModel without raising the count, so the caller must first make sure a slot is
// free. On failure the slot is blanked again and the error returned.
int16_t MyOpenFile(const std::string& path, _documentRecord* doc) {
    const int16_t n = NumAddModel;
    doc->modelFileSpec = path;
    AddModel[n] = AddModelT{};
    // Set before the read, which already builds the scale transform and the box from these values.
    AddModel[n].scale = {1, 1, 1};
    AddModel[n].bounds.isEmpty = 1;
    AddModelScenes[n] = AddModelScene();
    const int16_t r = MyReadDocumentFile(doc, n);
    doc->modelFileSpec.clear();
    if (r != 0) {
        AddModel[n] = AddModelT{};
        AddModelScenes[n] = AddModelScene();
        return r;
    }
    AddModel[n].alias = MakeModelReference(path, ModelBaseFolder());
    return 0;
}

void MyLeggiModello() {
    if (NumAddModel > kMaxAddModels - 1) {
        MessaggioQD3D(kMsgModelsFull);
        return;
    }
    std::string path;
    if (!platform::FileDialogs().Run(ModelDialog(), path)) return;
    if (MyOpenFile(path, &gDocumento3D) != 0) return;
    // Counted only once loaded; a cancelled dialog or a failed read returns earlier and leaves the
    // count alone.
    ++NumAddModel;
    InvalWind(kPlanWindow);
    AggiornaFinestraQD3D();
}

void LoadAddModels() {
    const std::string base = ModelBaseFolder();
    for (int16_t i = 0; i < std::clamp<int16_t>(NumAddModel, 0, kMaxAddModels); ++i) {
        std::string path, name;
        if (ResolveModelReference(AddModel[i].alias, base, path, name)) {
            LoadModelAt(i, path);
            continue;
        }
        platform::ParamTextUtf8(name.empty() ? "?" : name);
        if (platform::CautionAlert(kAlertModelMissing) == kItemLocateModel &&
            platform::FileDialogs().Run(ModelDialog(), path)) {
            // The new reference is stored before the load, so it stays even if the chosen file
            // turns out unreadable.
            AddModel[i].alias = MakeModelReference(path, base);
            LoadModelAt(i, path);
            continue;
        }
        // Kept with its reference and its stored box: found again when the
        // file is back, and not lost at the next save.
        MessaggioQD3D(kMsgModelMissing);
        AddModelScenes[i] = AddModelScene();
    }
    // Set after one pass over the table, even when some models stayed without a group.
    AddModelsLoaded = 1;
}

void ModelTrasformCreate() {
    for (int16_t i = 0; i < std::clamp<int16_t>(NumAddModel, 0, kMaxAddModels); ++i)
        if (AddModelScenes[i].group) MakeTransforms(i);
}

void ModelTransformDispose(int16_t n) {
    if (AddModelScenes[n].group) AddModelScenes[n].transforms = {};
}

void ModelDispose(int16_t n) {
    if (!AddModelScenes[n].group) return;
    // Must come before the group is cleared, as ModelTransformDispose does nothing for a slot
    // without one.
    ModelTransformDispose(n);
    AddModelScenes[n].group = nullptr;
}

void AddModelDelete(int16_t n) {
    if (n < 0 || n >= NumAddModel) return;
    ModelDispose(n);
    // Later models move down one slot: deleting 1 of 4 moves 2 to 1 and 3 to 2, then blanks slot
    // 3. Indices held elsewhere for models after n are stale from here on.
    for (int16_t i = n; i + 1 < NumAddModel; ++i) {
        AddModel[i] = std::move(AddModel[i + 1]);
        AddModelScenes[i] = std::move(AddModelScenes[i + 1]);
    }
    --NumAddModel;
    AddModel[NumAddModel] = AddModelT{};
    AddModelScenes[NumAddModel] = AddModelScene();
}

void DeinizializzaAddModels() {
    // Runs over the whole array, not just the counted slots, so no group outlives the table
    // cleared next.
    for (AddModelScene& s : AddModelScenes) s = AddModelScene();
    ClearAddModels();
}
