// 2D drawing on the current port: pen, patterns, transfer modes, lines,
// rectangles, ovals, polygons, text, clipping, origin and recorded pictures.
//
// Coordinates are the port's local ones: SetOrigin(h, v) gives the port's
// top-left pixel the local coordinates (h, v); the clip is held in local
// coordinates and does not move with the origin. Patterns are anchored to the
// local origin. The pen hangs below and right of its location. Rectangles and
// ovals exclude their right and bottom edges. No antialiasing anywhere: the
// XOR modes only invert pixels, so an operation drawn twice in XOR restores
// every pixel.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bitmap.h"
#include "platform/qd_types.h"
#include "platform/text_renderer.h"

namespace platform {

// Transfer modes. Pen drawing uses mode & 3 (copy, or, xor, bic); text treats
// copy as or. kTransparent is for DrawBitmap only.
enum : int16_t {
    kSrcCopy = 0,
    kSrcOr = 1,
    kSrcXor = 2,
    kSrcBic = 3,
    kPatCopy = 8,
    kPatOr = 9,
    kPatXor = 10,
    kPatBic = 11,
    kTransparent = 36,
};

// Text face bits.
enum : uint8_t { kBold = 1, kItalic = 2, kUnderline = 4, kOutline = 8, kShadow = 16 };

// The standard colours by number, for ForeColor.
enum : int32_t {
    kBlackColor = 33,
    kWhiteColor = 30,
    kRedColor = 205,
    kGreenColor = 341,
    kBlueColor = 409,
    kCyanColor = 273,
    kMagentaColor = 137,
    kYellowColor = 69,
};

// 8x8 pattern: row 0 first, bit 7 the leftmost pixel; 1 bits draw.
struct Pattern {
    uint8_t pat[8];
    bool operator==(const Pattern&) const = default;
};

extern const Pattern kBlackPat, kWhitePat, kGrayPat, kLtGrayPat, kDkGrayPat;
// Item n of the system pattern list: 1, 2, 3, 4, 20, 21, 22, 23, 26 are ours;
// any other number gives grey.
Pattern SysPattern(int16_t item);

struct PenState {
    Point pnLoc;
    Point pnSize;  // v is the height, h the width
    int16_t pnMode;
    Pattern pnPat;
};
static_assert(sizeof(PenState) == 18);

struct TextState {
    int16_t font = 0;
    int16_t size = 12;  // <= 0 draws and measures nothing
    uint8_t face = 0;
    int16_t mode = kSrcOr;
    bool operator==(const TextState&) const = default;
};

RGBColor StdColorRGB(int32_t color);  // black for a number not in the list
// 0xFFRRGGBB
inline uint32_t PixelOf(const RGBColor& c) {
    return 0xFF000000u | (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) |
           uint32_t(c.blue >> 8);
}

// A set of pixels made of disjoint rectangles, in local coordinates.
class Region {
public:
    Region() = default;
    static Region FromRect(const Rect& r);
    static Region WideOpen();  // the whole coordinate plane

    bool Empty() const { return rects_.empty(); }
    Rect Bounds() const;  // (0,0,0,0) when empty
    bool Contains(Point p) const;
    void Offset(int dh, int dv);  // saturates at the coordinate limits
    Region Intersect(const Rect& r) const;
    Region Intersect(const Region& other) const;
    Region Subtract(const Rect& r) const;
    void Add(const Rect& r);  // r must not overlap the region
    const std::vector<Rect>& Rects() const { return rects_; }

private:
    std::vector<Rect> rects_;
};

class Picture;
class PictureRecorder;

// A port: the drawing state, and where the drawing goes.
class Port {
public:
    explicit Port(Rect bounds);  // bounds in pixels, top-left normally (0,0)
    virtual ~Port();
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // The port's size in local coordinates (moves with SetOrigin).
    Rect PortRect() const;
    // The global position of the port's top-left pixel, set by the window layer.
    void SetGlobalTopLeft(Point p) { globalTopLeft_ = p; }
    Point GlobalTopLeft() const { return globalTopLeft_; }

protected:
    friend struct PortAccess;
    friend class PictureRecorder;
    // Called with the port's state set for the operation; coordinates local.
    virtual void DoLine(Point from, Point to) = 0;
    virtual void DoRect(int verb, const Rect& r) = 0;
    virtual void DoOval(int verb, const Rect& r) = 0;
    virtual void DoPoly(int verb, const Point* pts, int n) = 0;
    // Returns the text's width (the sum of the advances) when it walked every
    // glyph, -1 when not.
    virtual int DoText(Point at, const uint8_t* chars, int n) = 0;
    virtual void DoComment(int16_t kind, const uint8_t* data, int size) = 0;
    virtual void DoBitmap(const Bitmap& src, const Rect& srcRect, const Rect& dst,
                          int16_t mode) = 0;
    virtual Region DoScroll(const Rect& r, int dh, int dv) = 0;

    Point origin_{0, 0};
    Region clip_ = Region::WideOpen();
    PenState pen_;
    RGBColor fore_{0, 0, 0};
    RGBColor back_{0xFFFF, 0xFFFF, 0xFFFF};
    TextState text_;
    int16_t width_, height_;
    Point globalTopLeft_{0, 0};
    PictureRecorder* recorder_ = nullptr;  // open picture
    uint32_t stateSerial_ = 1;             // changes with clip or origin
};

struct InkedGlyph;

// Draws into its own 32-bit bitmap.
class RasterPort : public Port {
public:
    RasterPort(int width, int height);
    ~RasterPort() override;
    // What a banded drawing holds is drawn first.
    Bitmap& Pixels();
    const Bitmap& Pixels() const;
    // New size, white; keeps the drawing state.
    void Resize(int width, int height);

protected:
    void DoLine(Point from, Point to) override;
    void DoRect(int verb, const Rect& r) override;
    void DoOval(int verb, const Rect& r) override;
    void DoPoly(int verb, const Point* pts, int n) override;
    int DoText(Point at, const uint8_t* chars, int n) override;
    void DoComment(int16_t, const uint8_t*, int) override {}
    void DoBitmap(const Bitmap& src, const Rect& srcRect, const Rect& dst, int16_t mode) override;
    Region DoScroll(const Rect& r, int dh, int dv) override;

private:
    friend class BandedDrawing;
    struct Raster;
    struct Bands;
    // Rows [top, bottom) of target's pixels, for replaying a band.
    RasterPort(Bitmap& target, int top, int bottom);
    bool Holding() const;
    // Keeps an operation whose device rows are [top, end) for the bands;
    // false when none of them can be drawn.
    bool Hold(uint8_t op, int verb, const Rect& r, const Point* pts, int n, const uint8_t* chars,
              int top, int end);
    int HoldText(Point at, const uint8_t* chars, int n);
    // Draws what is held, band by band, and forgets it.
    void Release();
    void ReplayBand(const Bands& bands, int band);
    // Bands as they come, until none is left.
    void DrawBands(Bands& bands);
    void SetRows(int top, int end);

    Bitmap bitmap_;
    Bitmap* bits_ = &bitmap_;  // another port's pixels for a band
    std::unique_ptr<Raster> raster_;
    std::unique_ptr<Bands> bands_;
    bool band_ = false;
    const InkedGlyph* const* glyphs_ = nullptr;  // a band's glyphs of the text style
};

// While it lives, what is drawn into the current port, when that is a
// RasterPort, is held; when the last one ends the held operations are drawn in
// horizontal bands on worker threads, each band every operation that reaches
// it in order, and the threads are joined before it returns. The pixels are
// those of drawing straight. Scrolling, bitmaps and reading the pixels draw
// what is held first.
class BandedDrawing {
public:
    BandedDrawing();
    ~BandedDrawing();
    BandedDrawing(const BandedDrawing&) = delete;
    BandedDrawing& operator=(const BandedDrawing&) = delete;

private:
    RasterPort* port_ = nullptr;
};
// Threads a banded drawing draws with: 0 draws straight; below 0, one a core
// up to 12. Bands: 0 gives four a thread.
extern int gDrawingThreads;
extern int gDrawingBands;

// Keeps the state and draws nothing (a closed window).
class NullPort : public Port {
public:
    NullPort() : Port(Rect{0, 0, 0, 0}) {}

protected:
    explicit NullPort(Rect bounds) : Port(bounds) {}
    void DoLine(Point, Point) override {}
    void DoRect(int, const Rect&) override {}
    void DoOval(int, const Rect&) override {}
    void DoPoly(int, const Point*, int) override {}
    int DoText(Point, const uint8_t*, int) override { return -1; }
    void DoComment(int16_t, const uint8_t*, int) override {}
    void DoBitmap(const Bitmap&, const Rect&, const Rect&, int16_t) override {}
    Region DoScroll(const Rect&, int, int) override { return {}; }
};

// Records everything drawn into it (its own recorder takes every operation);
// the picture's frame is the port's rect. Tests read the picture as the list
// of operations drawn.
class PicturePort : public NullPort {
public:
    explicit PicturePort(Rect bounds);
    ~PicturePort() override;
    const Picture& Recorded() const;

private:
    std::unique_ptr<Picture> picture_;
    std::unique_ptr<PictureRecorder> own_;
};

// Shape verbs of the recorded operations.
enum : int { kFrame = 0, kPaint = 1, kErase = 2, kInvert = 3 };

// A recorded picture: its frame and the operations drawn, each with the state
// it was drawn in. Coordinates are those of the port when the picture was
// opened.
class Picture {
public:
    enum class Op : uint8_t { Line, Rect, Oval, Poly, Text, Comment, Bitmap };
    struct State {
        Point pnSize;
        int16_t pnMode;
        Pattern pnPat;
        RGBColor fore, back;
        TextState text;
        int32_t clip;  // index into Clips(), -1 none
    };
    struct Item {
        Op op;
        uint8_t verb;    // kFrame.. for Rect, Oval, Poly
        int16_t kind;    // comment kind; bitmap mode
        uint32_t state;  // index into States()
        // Rect, Oval: the shape; Bitmap: the destination; Line: From() to
        // To(); Text: the pen at From().
        Rect r;
        uint32_t first, count;  // points, bytes, or the bitmap (count 1)
        Point From() const { return Point{r.top, r.left}; }
        Point To() const { return Point{r.bottom, r.right}; }
    };

    explicit Picture(Rect frame) : frame_(frame) {}
    Rect Frame() const { return frame_; }
    const std::vector<Item>& Items() const { return items_; }
    const State& StateOf(const Item& item) const { return states_[item.state]; }
    const std::vector<State>& States() const { return states_; }
    const std::vector<Region>& Clips() const { return clips_; }
    const Point* PointsOf(const Item& item) const { return points_.data() + item.first; }
    const uint8_t* BytesOf(const Item& item) const { return bytes_.data() + item.first; }
    const Bitmap& BitmapOf(const Item& item) const { return *bitmaps_[item.first].bitmap; }
    Rect BitmapSource(const Item& item) const { return bitmaps_[item.first].src; }
    // The comment kinds in the order recorded.
    std::vector<int16_t> Comments() const;

private:
    friend class PictureRecorder;
    friend struct PortAccess;
    Rect frame_;
    std::vector<Item> items_;
    std::vector<State> states_;
    std::vector<Region> clips_;
    std::vector<Point> points_;
    std::vector<uint8_t> bytes_;
    struct Bits {
        std::shared_ptr<const Bitmap> bitmap;
        Rect src;
    };
    std::vector<Bits> bitmaps_;
};
static_assert(sizeof(Picture::Item) == 24);  // a picture of a whole plan holds millions

// The current port (a null port until one is set; null sets it back).
void SetPort(Port* port);
Port* GetPort();

void SetOrigin(int16_t h, int16_t v);
Point GetOrigin();
Rect PortBounds();
Point GlobalToLocal(Point global);
Point LocalToGlobal(Point local);

void ClipRect(const Rect& r);
void SetClip(const Region& clip);
Region GetClip();

void PenSize(int16_t width, int16_t height);
void PenMode(int16_t mode);
void PenPat(const Pattern& pat);
void PenNormal();  // 1x1, copy, black pattern
PenState GetPenState();
void SetPenState(const PenState& state);
Point GetPen();

void ForeColor(int32_t stdColor);
void RGBForeColor(const RGBColor& color);
RGBColor GetForeColor();
// The back colour (white at first): what copy's 0 bits, bic, EraseRect and
// ScrollRect paint.
void BackColor(int32_t stdColor);
void RGBBackColor(const RGBColor& color);
RGBColor GetBackColor();

void MoveTo(int16_t h, int16_t v);
void LineTo(int16_t h, int16_t v);
void Line(int16_t dh, int16_t dv);

void FrameRect(const Rect& r);
void PaintRect(const Rect& r);
void EraseRect(const Rect& r);   // the back colour, whatever the pen
void InvertRect(const Rect& r);  // every pixel inverted
void FrameOval(const Rect& r);
void PaintOval(const Rect& r);
// Open polyline, one line per side; the pen location stays.
void FramePoly(const Point* pts, int n);
// Closed polygon, even-odd rule; pixels whose centres lie inside.
void PaintPoly(const Point* pts, int n);

void TextFont(int16_t font);
void TextFace(uint8_t face);
void TextSize(int16_t size);
void TextMode(int16_t mode);
TextState GetTextState();
void SetTextState(const TextState& state);
// A length-prefixed string at the pen (baseline left); advances the pen.
void DrawString(const unsigned char* pstr);
int16_t StringWidth(const unsigned char* pstr);

// Copies src's srcRect into dst (local), scaling nearest-pixel. kSrcOr and
// kTransparent leave the destination under white source pixels.
void DrawBitmap(const Bitmap& src, const Rect& srcRect, const Rect& dst, int16_t mode);

// Moves the pixels of r by (dh, dv), erases what was uncovered (back colour)
// and returns it; the clip does not apply.
// Pictures and null ports move nothing and return an empty region.
Region ScrollRect(const Rect& r, int16_t dh, int16_t dv);

// The current port records into a new picture instead of drawing, until
// ClosePicture. The caller owns the picture (KillPicture).
Picture* OpenPicture(const Rect& frame);
void ClosePicture();
void KillPicture(Picture* picture);
// Draws the picture with its frame mapped onto dst: coordinates, pen sizes,
// text sizes and clips scale. The port's state is kept.
void DrawPicture(const Picture* picture, const Rect& dst);
void PicComment(int16_t kind, int16_t size, const void* data);

}  // namespace platform
