// Our own small 3D scene layer: reference-counted objects (groups, triangle
// sets, attribute sets, shaders, styles, transforms, lights, cameras, views,
// draw contexts, renderers) and the submit protocol of a render pass. Scene
// positions are doubles; a triangle set keeps float positions relative to
// its own origin. Qt-free; the pixels come from the z-buffer renderer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/scene3d/frame_tables.h"

namespace scene3d {

constexpr uint32_t FourCC(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

// Object types, as the program finds them in groups.
constexpr uint32_t kTypeGroup = FourCC("grup");
constexpr uint32_t kTypeTriMesh = FourCC("tmsh");
constexpr uint32_t kTypePolygonSet = FourCC("plys");
constexpr uint32_t kTypeAttributeSet = FourCC("attr");
constexpr uint32_t kTypeIlluminationShader = FourCC("ilsh");
constexpr uint32_t kTypeTextureShader = FourCC("txsu");
constexpr uint32_t kTypeStyle = FourCC("styl");
constexpr uint32_t kTypeTransform = FourCC("xfrm");
constexpr uint32_t kTypeLight = FourCC("lght");
constexpr uint32_t kTypeCamera = FourCC("cmra");
constexpr uint32_t kTypeView = FourCC("view");
constexpr uint32_t kTypeDrawContext = FourCC("dctx");
constexpr uint32_t kTypeRenderer = FourCC("rddr");

enum class Status { kSuccess, kFailure };
enum class ViewStatus { kDone, kRetraverse, kError, kCancelled };

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
struct Color {
    float r = 0, g = 0, b = 0;
};
// Row-major 4 x 4, applied to column vectors: p' = M p.
struct Matrix4 {
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    static Matrix4 Identity() { return {}; }
    Matrix4 operator*(const Matrix4& o) const;
    Vec3 Apply(const Vec3& p) const;        // a point
    Vec3 ApplyVector(const Vec3& v) const;  // a direction (no translation)
};
struct BoundingBox {
    Vec3 min, max;
    bool isEmpty = true;
    void Add(const Vec3& p);
};

class Object {
public:
    virtual ~Object() = default;
    virtual uint32_t Type() const = 0;
    // Of type t, or of a family that includes t.
    virtual bool IsA(uint32_t t) const { return Type() == t; }
};
using ObjectRef = std::shared_ptr<Object>;

// A display group: its objects in order. Submitting it keeps the style,
// shader and transform changes of its contents inside it.
class Group : public Object {
public:
    uint32_t Type() const override { return kTypeGroup; }
    void Add(ObjectRef o) { objects_.push_back(std::move(o)); }
    size_t Count() const { return objects_.size(); }
    const ObjectRef& At(size_t i) const { return objects_[i]; }
    const std::vector<ObjectRef>& Objects() const { return objects_; }
    // Position of the first object of type t, -1 when there is none.
    int FindFirst(uint32_t t) const;
    int CountOfType(uint32_t t) const;
    void Replace(size_t pos, ObjectRef o);
    void InsertAfter(size_t pos, ObjectRef o);

private:
    std::vector<ObjectRef> objects_;
};
using GroupRef = std::shared_ptr<Group>;

// A 32-bit pixmap texture and its shader; u and v wrap when set.
class TextureShader : public Object {
public:
    explicit TextureShader(platform::Bitmap pixmap) : pixmap_(std::move(pixmap)) {}
    uint32_t Type() const override { return kTypeTextureShader; }
    const platform::Bitmap& Pixmap() const { return pixmap_; }
    bool wrapU = true, wrapV = true;

private:
    platform::Bitmap pixmap_;
};

class AttributeSet : public Object {
public:
    uint32_t Type() const override { return kTypeAttributeSet; }
    bool hasDiffuse = false;
    Color diffuse{1, 1, 1};
    std::shared_ptr<TextureShader> surfaceShader;
};
using AttributeSetRef = std::shared_ptr<AttributeSet>;

// Triangles over shared points: a triangle mesh (one colour, face normals,
// optional vertex normals and per-point texture coordinates) or a polygon
// set (one polygon per triangle in its stored order, a colour each, texture
// coordinates per corner that can be rewritten in place).
class TriangleSet : public Object {
public:
    explicit TriangleSet(uint32_t type) : type_(type) {}
    uint32_t Type() const override { return type_; }
    bool IsPolygonSet() const { return type_ == kTypePolygonSet; }
    size_t PointCount() const { return positions.size() / 3; }
    size_t TriangleCount() const { return indices.size() / 3; }

    Vec3 origin;                       // positions are relative to it
    std::vector<float> positions;      // x y z per point
    std::vector<uint32_t> indices;     // three point indices per triangle
    std::vector<float> faceNormals;    // mesh: x y z per triangle (may be empty)
    std::vector<float> vertexNormals;  // mesh: x y z per point (may be empty)
    std::vector<float> uv;             // mesh: u v per point; polygons: u v per corner
    std::vector<float> colours;        // polygons: r g b per triangle
    AttributeSetRef attributes;        // the colour of a mesh, the surface shader
    BoundingBox bounds;                // empty: worked out from the points
    // The box of the points the triangles use, in scene coordinates.
    BoundingBox ComputeBounds() const;

private:
    uint32_t type_;
};
using TriangleSetRef = std::shared_ptr<TriangleSet>;

enum class IlluminationModel { kLambert, kPhong, kNull };
class IlluminationShader : public Object {
public:
    explicit IlluminationShader(IlluminationModel m) : model(m) {}
    uint32_t Type() const override { return kTypeIlluminationShader; }
    IlluminationModel model;
};

enum class StyleKind { kInterpolation, kBackfacing, kFill };
// Codes: interpolation 0 none, 1 vertex, 2 pixel; backfacing 0 both,
// 1 remove, 2 flip; fill 0 filled, 1 edges, 2 points.
class Style : public Object {
public:
    Style(StyleKind k, int c) : kind(k), code(c) {}
    uint32_t Type() const override { return kTypeStyle; }
    StyleKind kind;
    int code;
};
// Null when the code is outside 0 to 2.
std::shared_ptr<Style> NewStyle(StyleKind kind, int code);

class Transform : public Object {
public:
    explicit Transform(const Matrix4& m) : matrix(m) {}
    uint32_t Type() const override { return kTypeTransform; }
    Matrix4 matrix;
};
std::shared_ptr<Transform> NewTranslateTransform(const Vec3& t);
std::shared_ptr<Transform> NewRotateTransform(int axis, double radians);  // 0 x, 1 y, 2 z
std::shared_ptr<Transform> NewScaleTransform(const Vec3& s);

enum class LightKind { kAmbient, kDirectional, kPoint };
class Light : public Object {
public:
    explicit Light(LightKind k) : kind(k) {}
    uint32_t Type() const override { return kTypeLight; }
    LightKind kind;
    bool on = true;
    float brightness = 1;
    Color color{1, 1, 1};
    bool castsShadows = false;  // kept; no shadows are drawn
    Vec3 direction{0, 0, -1};   // directional: the way the light travels
    Vec3 location;              // point light; no attenuation
};
// A group of lights; found by the light type in a model's group.
class LightGroup : public Group {
public:
    bool IsA(uint32_t t) const override { return t == kTypeLight || t == kTypeGroup; }
};

enum class CameraKind { kViewAngle, kOrthographic };
class Camera : public Object {
public:
    explicit Camera(CameraKind k) : kind(k) {}
    uint32_t Type() const override { return kTypeCamera; }
    CameraKind kind;
    Vec3 location{0, 0, 1}, pointOfInterest, upVector{0, 1, 0};
    float hither = 0.1f, yon = 1000.0f;
    // View angle: the field of view spans the longer side of the frame.
    float fieldOfView = 1.0f, aspectRatioXToY = 1.0f;
    // Orthographic frame, in scene units about the line of sight.
    float left = -1, right = 1, top = 1, bottom = -1;
};
using CameraRef = std::shared_ptr<Camera>;

// Where a view draws: a rectangle (pane) of a target bitmap, cleared with a
// colour before each frame. Double buffered: the frame is drawn aside and
// copied into the pane when it is done.
class DrawContext : public Object {
public:
    uint32_t Type() const override { return kTypeDrawContext; }
    virtual platform::Bitmap* Target() = 0;
    // Each object a render pass submits, by name (a recording context logs them).
    virtual void Submitted(const std::string& what) {}
    Color clearColor{1, 1, 1};
    int paneLeft = 0, paneTop = 0, paneRight = 0, paneBottom = 0;  // pixels, right and bottom excluded
    bool paneActive = true;
    bool doubleBuffer = true;
};
using DrawContextRef = std::shared_ptr<DrawContext>;

// The pane of a window's backing bitmap, looked up at each frame.
class PaneDrawContext : public DrawContext {
public:
    explicit PaneDrawContext(std::function<platform::Bitmap*()> target) : target_(std::move(target)) {}
    platform::Bitmap* Target() override { return target_ ? target_() : nullptr; }

private:
    std::function<platform::Bitmap*()> target_;
};

// A bitmap of its own (snapshots, tests): the pane is the whole bitmap.
class PixmapDrawContext : public DrawContext {
public:
    PixmapDrawContext(int width, int height);
    platform::Bitmap* Target() override { return &pixmap_; }
    platform::Bitmap& Pixmap() { return pixmap_; }

private:
    platform::Bitmap pixmap_;
};

// A renderer of a registered class. Wireframe draws every filled triangle
// as its edges.
class Renderer : public Object {
public:
    Renderer(uint32_t classType, bool edgesOnly) : classType(classType), edgesOnly(edgesOnly) {}
    uint32_t Type() const override { return kTypeRenderer; }
    uint32_t classType;
    bool edgesOnly;
};
using RendererRef = std::shared_ptr<Renderer>;

// The renderer classes, in the order the engine lists them.
struct RendererClass {
    uint32_t type;
    std::string name;
    std::function<RendererRef()> make;
    bool hasSettingsDialog = false;
};
const std::vector<RendererClass>& RendererClasses();
// Replaces the list (tests); empty restores the built-in one.
void SetRendererClasses(std::vector<RendererClass> classes);
// Class type of a name; false when no class has it.
bool RendererTypeFromName(const std::string& name, uint32_t& type);
RendererRef NewRenderer(uint32_t type);  // null for an unknown class

// The engine's version, 2.0 (tests make it report another).
void GetVersion(uint32_t& major, uint32_t& minor);
void SetReportedVersion(uint32_t major, uint32_t minor);  // 0.0 restores 2.0

// Worker threads of a frame (1 to 64), joined before the frame returns.
void SetRenderThreads(int n);
int RenderThreads();

class FrameRenderer;
struct PassState;

// A view: camera, lights, draw context and renderer, and a render pass.
class View : public Object {
public:
    View();
    ~View() override;
    uint32_t Type() const override { return kTypeView; }

    void SetCamera(CameraRef c) { camera_ = std::move(c); }
    const CameraRef& GetCamera() const { return camera_; }
    void SetLightGroup(std::shared_ptr<LightGroup> g) { lights_ = std::move(g); }
    const std::shared_ptr<LightGroup>& GetLightGroup() const { return lights_; }
    void SetDrawContext(DrawContextRef d) { context_ = std::move(d); }
    const DrawContextRef& GetDrawContext() const { return context_; }
    void SetRenderer(RendererRef r) { renderer_ = std::move(r); }
    const RendererRef& GetRenderer() const { return renderer_; }

    // A render pass: StartRendering, submits, EndRendering. Submitted
    // geometry is drawn when the pass ends.
    Status StartRendering();
    Status Submit(const ObjectRef& o);
    Status Push();
    Status Pop();
    ViewStatus EndRendering();

    // The box of a group's geometry in scene coordinates, with the group's
    // own transforms applied.
    static BoundingBox GroupBounds(const Group& g);

private:
    CameraRef camera_;
    std::shared_ptr<LightGroup> lights_;
    DrawContextRef context_;
    RendererRef renderer_;
    std::unique_ptr<FrameRenderer> frame_;
    std::unique_ptr<PassState> pass_;
    Table<uint32_t> aside_;  // the frame drawn aside, kept for the next pass
    bool rendering_ = false;
};
using ViewRef = std::shared_ptr<View>;

}  // namespace scene3d
