/*
 * Carries pictures between the plan's views and the clipboard. A copy records the front view at
 * print scale, turns the recording into pixels and offers those both as an image and as a PICT; a
 * paste takes a PICT first and otherwise encodes the clipboard's image as one. Recording works by
 * overwriting the global view arrays and the current port for a while, so both have to be put back
 * before control returns to the caller.
 */
#include "views/clipboard_pictures.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "files/files_resources.h"
#include "foundation/number_format.h"
#include "params/section_settings.h"
#include "platform/alerts.h"
#include "platform/clipboard.h"
#include "platform/pict.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "terrain/graphic_elements.h"
#include "terrain/shell_services.h"
#include "views/picture_import.h"
#include "views/plan_drawing.h"
#include "views/transforms.h"
#include "terrain/view_state.h"

namespace {

constexpr int kMaxCopySide = 8192;

}  // namespace

// Copies view k's entries of the global arrays and the whole of grsez; the :: prefix picks the
// globals over the members of the same name.
KeptView::KeptView(int k)
    : k(k),
      scalavid(::scalavid[k]),
      origleft(::origleft[k]),
      origtop(::origtop[k]),
      altpunti(::altpunti[k]),
      largpunti(::largpunti[k]),
      larggriglia(::larggriglia[k]),
      altgriglia(::altgriglia[k]),
      rectgriglia(::rectgriglia[k]) {
    std::copy(std::begin(::grsez), std::end(::grsez), grsez);
}

// The derived quantities come last, because they must follow the values just put back.
KeptView::~KeptView() {
    ::scalavid[k] = scalavid;
    ::origleft[k] = origleft;
    ::origtop[k] = origtop;
    ::altpunti[k] = altpunti;
    ::largpunti[k] = largpunti;
    ::larggriglia[k] = larggriglia;
    ::altgriglia[k] = altgriglia;
    ::rectgriglia[k] = rectgriglia;
    std::copy(std::begin(grsez), std::end(grsez), ::grsez);
    DerivePlanQuantities();
}

// Sets the scale and the sheet size in whole points, a half rounding up: 595.5 gives 596.
// SheetOriginAtPrintScale reads both results, so this runs first.
void PrintScaleSheet(int k) {
    scalavid[k] = Puntiml / scaladis[k];
    largpunti[k] = int16_t(std::trunc(0.5 + largfoglio[k] * punticm));
    altpunti[k] = int16_t(std::trunc(0.5 + altfoglio[k] * punticm));
}

// Orientation 0 takes the vertical offset from xfoglio, any other from yfoglio. The top also adds
// the sheet height: with altpunti 800 and a scaled offset of 120.4 it is 920.
void SheetOriginAtPrintScale(int k, int64_t& top, int64_t& left) {
    const double c1 = orientcorrente == 0 ? xfoglio[k] : yfoglio[k];
    const double c2 = orientcorrente == 0 ? yfoglio[k] : xfoglio[k];
    top = altpunti[k] + int64_t(std::trunc(0.5 + c1 * scalavid[k]));
    left = int64_t(std::trunc(0.5 + c2 * scalavid[k]));
}

// Returns null for a view outside 1 to 3; otherwise the caller owns the picture and releases it
// with KillPicture. The frame is handed out because the print sizes are gone once KeptView
// restores the arrays on return.
platform::Picture* CreaPict(int16_t view, Rect& frame) {
    if (view < 1 || view > 3) return nullptr;
    const int k = view - 1;
    KeptView kept(k);
    PrintScaleSheet(k);
    larggriglia[k] = largpunti[k];
    altgriglia[k] = altpunti[k];
    rectgriglia[k] = Rect{0, 0, altgriglia[k], larggriglia[k]};
    DerivePlanQuantities();
    if (view == 2) {
        ComputeSectionLayout();
        origtop[k] = origleft[k] = 0;
    } else {
        SheetOriginAtPrintScale(k, origtop[k], origleft[k]);
    }
    frame = Rect{0, 0, altpunti[k], largpunti[k]};
    // Recorded on a port of its own: nothing reaches the screen.
    platform::NullPort port;
    // The old port must be current again before the local one is destroyed, or the current port
    // would point at a dead object.
    platform::Port* saved = platform::GetPort();
    platform::SetPort(&port);
    platform::ClipRect(frame);
    platform::Picture* picture = platform::OpenPicture(frame);
    drawdisp(view);
    platform::ClosePicture();
    platform::SetPort(saved);
    return picture;
}

// Gives 300 pixels per inch unless the longer side would then pass kMaxCopySide. A side of 1966
// points still gets 300, while 2400 points get 8192 * 72 / 2400 = 245.76.
double CopyResolution(const Rect& frame) {
    const int side = std::max(frame.right - frame.left, frame.bottom - frame.top);
    if (side <= 0) return 300;
    return std::min(300.0, kMaxCopySide * 72.0 / side);
}

// A frame of 612 x 792 points at 300 per inch becomes 2550 x 3300 pixels. Each side is at least 1,
// and the limit in CopyResolution keeps both within the int16_t of the Rect below.
platform::Bitmap RasterOfPicture(const platform::Picture& picture, double ppi) {
    const Rect f = picture.Frame();
    const int w = std::max(1, int(std::trunc((f.right - f.left) * ppi / 72)));
    const int h = std::max(1, int(std::trunc((f.bottom - f.top) * ppi / 72)));
    platform::RasterPort port(w, h);
    platform::Port* saved = platform::GetPort();
    platform::SetPort(&port);
    platform::DrawPicture(&picture, Rect{0, 0, int16_t(h), int16_t(w)});
    platform::SetPort(saved);
    return std::move(port.Pixels());
}

// The PICT is encoded from the raster, so both clipboard forms show the same pixels. On false the
// outputs are left as they were; the recording itself is freed on every return.
bool ViewPicture(int16_t view, std::vector<uint8_t>& pict, platform::Bitmap& raster, double& ppi) {
    Rect frame{};
    std::unique_ptr<platform::Picture, void (*)(platform::Picture*)> picture(CreaPict(view, frame),
                                                                            platform::KillPicture);
    if (!picture) return false;
    ppi = CopyResolution(frame);
    raster = RasterOfPicture(*picture, ppi);
    pict = platform::WritePixelPict(raster, ppi, ppi);
    return true;
}

std::string DataTextUtf8() {
    std::string text;
    for (const PStr255& line : DataTextLines()) text += platform::ToUtf8(line) + "\n";
    return text;
}

void PutPicScrap() {
    platform::System().SetCursor(platform::kClockCursor);
    okscrap = 1;
    const int16_t front = CercaWindowFront();
    platform::ClipboardService& clip = platform::Clipboard();
    if (front >= 1 && front <= 3) {
        std::vector<uint8_t> pict;
        platform::Bitmap raster;
        double ppi = 0;
        // The clipboard is cleared only once the picture exists, so a failed recording leaves its
        // old content in place.
        if (ViewPicture(front, pict, raster, ppi)) {
            clip.Clear();
            clip.PutImage(raster, ppi);
            clip.Put(platform::kPictMime, pict);
            clip.Commit();
        }
    } else {
        // Any other front window still empties the clipboard; only the data window then puts text
        // on it.
        clip.Clear();
        if (front == kDataWindow) clip.PutText(DataTextUtf8());
        clip.Commit();
    }
    okscrap = 0;
    platform::System().SetCursor(platform::kArrowCursor);
}

// Does nothing when the element table is full. A PICT is preferred because its bytes go in
// unchanged, with their own frame and resolution.
void IncollaPict() {
    if (IndElemGraf >= MaxElementiGraf) return;
    platform::ClipboardService& clip = platform::Clipboard();
    std::vector<uint8_t> bytes;
    if (clip.Get(platform::kPictMime, bytes)) {
        // Another copy of the program may have put anything there.
        const platform::PictInfo info = platform::ReadPictInfo(bytes.data(), bytes.size());
        // Version 0 means no usable picture header, and the paste goes on to the image form.
        if (info.version != 0) {
            const int w = info.frame.right - info.frame.left, h = info.frame.bottom - info.frame.top;
            AddPictureElement(std::move(bytes), w, h, info.hRes, info.vRes);
            return;
        }
    }
    platform::Bitmap image;
    double hRes = 72, vRes = 72;
    switch (clip.GetImage(image, hRes, vRes)) {
        case platform::ClipboardImage::None:
            return;  // nothing to paste: silence
        case platform::ClipboardImage::TooLarge:
            platform::StopAlert(kAlertNoMemoryForPicture);
            return;
        case platform::ClipboardImage::Ok:
            break;
    }
    std::vector<uint8_t> pict = platform::WritePixelPict(image, hRes, vRes);
    // An empty encoding gets the same alert as an image that is too large, and no element is
    // added.
    if (pict.empty()) {
        platform::StopAlert(kAlertNoMemoryForPicture);
        return;
    }
    AddPictureElement(std::move(pict), image.Width(), image.Height(), hRes, vRes);
}
