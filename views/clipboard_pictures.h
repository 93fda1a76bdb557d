// Views as pictures and the clipboard: the view drawn at the print scale on a
// page of the sheet's size (shared by the clipboard, printing and drag-out),
// Copy and Paste.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/drawing.h"

// The view settings a picture or a printout of view k (0 plan, 1 section
// sheet, 2 axonometric) changes, put back when it goes.
struct KeptView {
    explicit KeptView(int k);
    ~KeptView();
    KeptView(const KeptView&) = delete;
    KeptView& operator=(const KeptView&) = delete;
    int k;
    double scalavid;
    int64_t origleft, origtop;
    int16_t altpunti, largpunti, larggriglia, altgriglia;
    Rect rectgriglia;
    int16_t grsez[12];
};

// View k at the print scale (points of paper per metre) with its sheet in
// points at 1:1.
void PrintScaleSheet(int k);
// The pixel offsets of the world origin that put view k's sheet origin at the
// top-left of the sheet at the print scale (64-bit: survey coordinates).
void SheetOriginAtPrintScale(int k, int64_t& top, int64_t& left);

// Records view k (1 plan, 2 section sheet, 3 axonometric) at the print scale
// into a new picture whose frame is the sheet in points; every view setting
// is put back afterwards. The caller kills the picture. Null for another view.
platform::Picture* CreaPict(int16_t k, Rect& frame);

// The resolution of the clipboard's raster copy of a frame: 300 ppi, lowered
// so that the longest side stays within 8,192 pixels.
double CopyResolution(const Rect& frame);
// The picture replayed into a raster at that resolution.
platform::Bitmap RasterOfPicture(const platform::Picture& picture, double ppi);

// View k (1 to 3) as the clipboard and drags carry it: a raster of its
// picture at the copy resolution, and that raster as the program's own
// picture bytes; false for another view.
bool ViewPicture(int16_t view, std::vector<uint8_t>& pict, platform::Bitmap& raster, double& ppi);

// The data window's text as the clipboard and drags carry it: UTF-8, each
// line ended by LF.
std::string DataTextUtf8();
// Copy: the front view's picture as PNG and as the program's own picture
// bytes; the data window's text; with another window in front the clipboard
// is only cleared.
void PutPicScrap();
// Paste: the clipboard's picture as a picture element at the sheet origin.
void IncollaPict();
