/*
 * Implements the matrix, box and group operations of the scene layer, the factories for styles,
 * transforms and renderers, and the render pass of a view. StartRendering opens a pass with a
 * fresh state; Submit folds styles, shaders and transforms into the running draw state and hands
 * triangle sets to the frame renderer together with it. EndRendering has the frame drawn into a
 * buffer of the view and copies it into the pane. Submit, Push and Pop fail outside an open pass.
 * The renderer list, the reported version and the thread count belong to the process, not to a
 * view.
 */
#include "platform/scene3d/scene3d.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/scene3d/zbuffer_renderer.h"

namespace scene3d {

// The product applies o first and this matrix second, because points are column vectors. Nested
// transforms are therefore multiplied on at the right.
Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += m[i][k] * o.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

Vec3 Matrix4::Apply(const Vec3& p) const {
    const double w = m[3][0] * p.x + m[3][1] * p.y + m[3][2] * p.z + m[3][3];
    // A w of 0 cannot be divided by, so the coordinates then stay as they are. The translate,
    // rotate and scale matrices built below give w = 1.
    const double s = w != 0 ? 1 / w : 1;
    return {(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3]) * s,
            (m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3]) * s,
            (m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]) * s};
}

Vec3 Matrix4::ApplyVector(const Vec3& v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

void BoundingBox::Add(const Vec3& p) {
    // The first point sets both corners; comparing it with the default zeros would pull the scene
    // origin into the box.
    if (isEmpty) {
        min = max = p;
        isEmpty = false;
        return;
    }
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

// Matches by IsA, not by Type, so a light group is found as kTypeLight and as kTypeGroup. Null
// entries never match but still take up a position.
int Group::FindFirst(uint32_t t) const {
    for (size_t i = 0; i < objects_.size(); ++i)
        if (objects_[i] && objects_[i]->IsA(t)) return static_cast<int>(i);
    return -1;
}

int Group::CountOfType(uint32_t t) const {
    return static_cast<int>(
        std::count_if(objects_.begin(), objects_.end(), [t](const ObjectRef& o) { return o && o->IsA(t); }));
}

void Group::Replace(size_t pos, ObjectRef o) {
    if (pos < objects_.size()) objects_[pos] = std::move(o);
}

void Group::InsertAfter(size_t pos, ObjectRef o) {
    // Capped at the end, so a pos past the last object appends. A -1 converted to size_t wraps to
    // 0 here and inserts at the front.
    objects_.insert(objects_.begin() + static_cast<std::ptrdiff_t>(std::min(pos + 1, objects_.size())), std::move(o));
}

// Boxes only the points named by a valid index, so unused points do not widen it. When no point is
// used the box stays empty.
BoundingBox TriangleSet::ComputeBounds() const {
    BoundingBox b;
    const size_t np = PointCount();
    std::vector<uint8_t> used(np, 0);
    for (uint32_t i : indices)
        if (i < np) used[i] = 1;
    for (size_t p = 0; p < np; ++p)
        if (used[p])
            b.Add({origin.x + positions[p * 3], origin.y + positions[p * 3 + 1], origin.z + positions[p * 3 + 2]});
    return b;
}

std::shared_ptr<Style> NewStyle(StyleKind kind, int code) {
    if (code < 0 || code > 2) return nullptr;
    return std::make_shared<Style>(kind, code);
}

std::shared_ptr<Transform> NewTranslateTransform(const Vec3& t) {
    Matrix4 m;
    m.m[0][3] = t.x, m.m[1][3] = t.y, m.m[2][3] = t.z;
    return std::make_shared<Transform>(m);
}

std::shared_ptr<Transform> NewRotateTransform(int axis, double radians) {
    Matrix4 m;
    const double c = std::cos(radians), s = std::sin(radians);
    // The two axes that turn, in cyclic order. Axis 2 gives a = 0 and b = 1, so a positive quarter
    // turn takes x to y; axis 1 gives a = 2 and b = 0 and takes z to x.
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    m.m[a][a] = c, m.m[a][b] = -s, m.m[b][a] = s, m.m[b][b] = c;
    return std::make_shared<Transform>(m);
}

std::shared_ptr<Transform> NewScaleTransform(const Vec3& s) {
    Matrix4 m;
    m.m[0][0] = s.x, m.m[1][1] = s.y, m.m[2][2] = s.z;
    return std::make_shared<Transform>(m);
}

PixmapDrawContext::PixmapDrawContext(int width, int height) : pixmap_(width, height) {
    paneRight = width;
    paneBottom = height;
}

// Renderer classes.
namespace {

std::vector<RendererClass> BuiltInRenderers() {
    return {
        {FourCC("ctwn"), "Interactive", [] { return std::make_shared<Renderer>(FourCC("ctwn"), false); }, false},
        {FourCC("wrfr"), "Wireframe", [] { return std::make_shared<Renderer>(FourCC("wrfr"), true); }, false},
    };
}

// Built on the first call and then shared by every lookup below. SetRendererClasses assigns into
// this same list, so references to its old elements do not survive that call.
std::vector<RendererClass>& Classes() {
    static std::vector<RendererClass> classes = BuiltInRenderers();
    return classes;
}

uint32_t gMajor = 2, gMinor = 0;
int gThreads = 0;

}  // namespace

const std::vector<RendererClass>& RendererClasses() { return Classes(); }

void SetRendererClasses(std::vector<RendererClass> classes) {
    Classes() = classes.empty() ? BuiltInRenderers() : std::move(classes);
}

// The name must match exactly; type keeps its old value when none does.
bool RendererTypeFromName(const std::string& name, uint32_t& type) {
    for (const RendererClass& c : Classes())
        if (c.name == name) {
            type = c.type;
            return true;
        }
    return false;
}

// An entry without a factory is passed over, so a later one of the same type can still serve.
RendererRef NewRenderer(uint32_t type) {
    for (const RendererClass& c : Classes())
        if (c.type == type && c.make) return c.make();
    return nullptr;
}

void GetVersion(uint32_t& major, uint32_t& minor) {
    major = gMajor;
    minor = gMinor;
}

void SetReportedVersion(uint32_t major, uint32_t minor) {
    if (major == 0 && minor == 0) major = 2;
    gMajor = major;
    gMinor = minor;
}

void SetRenderThreads(int n) { gThreads = std::clamp(n, 1, 64); }

// gThreads is 0 until SetRenderThreads sets it. Until then the hardware decides: an unknown count,
// reported as 0, becomes 1, and 16 becomes 6.
int RenderThreads() {
    if (gThreads > 0) return gThreads;
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 6);
}

// The view and its render pass.
namespace {

std::string SubmittedName(const Object& o) {
    switch (o.Type()) {
        case kTypeStyle: {
            const auto& s = static_cast<const Style&>(o);
            const char* kind = s.kind == StyleKind::kInterpolation ? "interpolation"
                               : s.kind == StyleKind::kBackfacing  ? "backfacing"
                                                                   : "fill";
            return std::string("style ") + kind + " " + std::to_string(s.code);
        }
        case kTypeTransform: return "transform";
        case kTypeGroup: return "group";
        case kTypeIlluminationShader: return "illumination";
        case kTypeTriMesh: return "trimesh";
        case kTypePolygonSet: return "polygons";
        default: return "object";
    }
}

}  // namespace

// What a pass carries from one submit to the next: the draw state in force, the group nesting and
// the states kept by Push. Depth is 0 for objects submitted directly, and only those are reported
// to the draw context.
struct PassState {
    DrawState draw;
    int depth = 0;
    std::vector<DrawState> stack;
};

View::View() : frame_(std::make_unique<FrameRenderer>()), pass_(std::make_unique<PassState>()) {}
View::~View() = default;

Status View::StartRendering() {
    if (rendering_ || !context_) return Status::kFailure;
    platform::Bitmap* target = context_->Target();
    if (!target) return Status::kFailure;
    // Each far edge is clamped from its near edge upwards, so the size is never negative. On a
    // target 100 pixels wide a pane from 80 to 150 becomes 80 to 100.
    const int left = std::clamp(context_->paneLeft, 0, target->Width());
    const int right = std::clamp(context_->paneRight, left, target->Width());
    const int top = std::clamp(context_->paneTop, 0, target->Height());
    const int bottom = std::clamp(context_->paneBottom, top, target->Height());
    frame_->Begin(camera_.get(), lights_.get(), right - left, bottom - top, renderer_ && renderer_->edgesOnly);
    rendering_ = true;
    *pass_ = PassState();
    return Status::kSuccess;
}

Status View::Submit(const ObjectRef& o) {
    if (!rendering_ || !o) return Status::kFailure;
    PassState& p = *pass_;
    if (p.depth == 0) context_->Submitted(SubmittedName(*o));
    switch (o->Type()) {
        case kTypeStyle: {
            const auto& s = static_cast<const Style&>(*o);
            (s.kind == StyleKind::kInterpolation ? p.draw.interpolation
             : s.kind == StyleKind::kBackfacing  ? p.draw.backfacing
                                                 : p.draw.fill) = s.code;
            break;
        }
        case kTypeIlluminationShader: p.draw.model = static_cast<const IlluminationShader&>(*o).model; break;
        // Multiplied on the right, so the newest transform acts on the points first and the
        // earlier ones after it.
        case kTypeTransform: p.draw.transform = p.draw.transform * static_cast<const Transform&>(*o).matrix; break;
        case kTypeTriMesh:
        case kTypePolygonSet: frame_->Add(std::static_pointer_cast<const TriangleSet>(o), p.draw); break;
        case kTypeGroup: {
            if (o->IsA(kTypeLight)) break;  // the view's lights light the scene
            // Restored after the children, which keeps their style, shader and transform changes
            // inside the group.
            const DrawState saved = p.draw;
            ++p.depth;
            for (const ObjectRef& child : static_cast<const Group&>(*o).Objects())
                if (child) Submit(child);
            --p.depth;
            p.draw = saved;
            break;
        }
        default: break;
    }
    return Status::kSuccess;
}

Status View::Push() {
    if (!rendering_) return Status::kFailure;
    if (pass_->depth == 0) context_->Submitted("push");
    pass_->stack.push_back(pass_->draw);
    return Status::kSuccess;
}

Status View::Pop() {
    if (!rendering_) return Status::kFailure;
    if (pass_->depth == 0) context_->Submitted("pop");
    // A pop without a push leaves the draw state unchanged, though the context has already been
    // told of it.
    if (pass_->stack.empty()) return Status::kFailure;
    pass_->draw = pass_->stack.back();
    pass_->stack.pop_back();
    return Status::kSuccess;
}

ViewStatus View::EndRendering() {
    if (!rendering_) return ViewStatus::kError;
    // Cleared before the checks below, so a new pass can start even when this one ends in an
    // error.
    rendering_ = false;
    platform::Bitmap* target = context_->Target();
    if (!target) return ViewStatus::kError;
    // The target was fetched again, so the pane is clamped again to the size the bitmap has now.
    const int left = std::clamp(context_->paneLeft, 0, target->Width());
    const int right = std::clamp(context_->paneRight, left, target->Width());
    const int top = std::clamp(context_->paneTop, 0, target->Height());
    const int bottom = std::clamp(context_->paneBottom, top, target->Height());
    const int w = right - left, h = bottom - top;
    if (w <= 0 || h <= 0 || !context_->paneActive) return ViewStatus::kDone;
    const uint32_t clear = PackColor(context_->clearColor.r, context_->clearColor.g, context_->clearColor.b);
    // Drawn aside, then copied: a half-drawn frame is never seen. Draw sets
    // every pixel, so the buffer of the last pass is reused as it stands
    // (a fresh one costs a page fault per 4 KB).
    aside_.resize(size_t(w) * h);
    frame_->Draw(clear, aside_.data(), w);
    for (int y = 0; y < h; ++y) std::copy_n(aside_.data() + size_t(y) * w, w, target->Row(top + y) + left);
    return ViewStatus::kDone;
}

namespace {

// m is a copy: a transform acts on the later objects of its group and on the groups nested there,
// but not on the caller's objects.
void AddBounds(const Group& g, Matrix4 m, BoundingBox& box) {
    for (const ObjectRef& o : g.Objects()) {
        if (!o) continue;
        if (o->Type() == kTypeTransform) {
            m = m * static_cast<const Transform&>(*o).matrix;
        } else if (o->Type() == kTypeGroup && !o->IsA(kTypeLight)) {
            AddBounds(static_cast<const Group&>(*o), m, box);
        } else if (o->Type() == kTypeTriMesh || o->Type() == kTypePolygonSet) {
            const BoundingBox b = static_cast<const TriangleSet&>(*o).ComputeBounds();
            // An empty box still holds zero corners, which would add a point that is not in the
            // scene.
            if (b.isEmpty) continue;
            // The bits of c choose the corner: c = 5 takes max x, min y and max z. All eight are
            // needed because a rotation can make any of them the outermost.
            for (int c = 0; c < 8; ++c)
                box.Add(m.Apply({c & 1 ? b.max.x : b.min.x, c & 2 ? b.max.y : b.min.y, c & 4 ? b.max.z : b.min.z}));
        }
    }
}

}  // namespace

BoundingBox View::GroupBounds(const Group& g) {
    BoundingBox box;
    AddBounds(g, Matrix4::Identity(), box);
    return box;
}

}  // namespace scene3d
