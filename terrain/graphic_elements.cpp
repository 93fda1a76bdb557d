/*
 * Keeps the plan's free texts and pictures in one block of records reached through a pointer
 * table, with picture bytes and decoded pixels in two maps keyed by handle number. The table must
 * be allocated before anything is appended, since the capacity starts from that call. Memorizza
 * fills the next free slot and measures texts at once; a picture record holds just its handle, so
 * clearing the table must also release the handles. Decoding waits until a picture's image is
 * first asked for.
 */
#include "terrain/graphic_elements.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/pict.h"
#include "platform/system.h"

ElemGrafT** ArrElemGraf = nullptr;
int16_t gFontID = 0;
platform::TextState gTxStyle{0, 9, 0, platform::kSrcOr};
int32_t gFontSize = 9;
int16_t TheOldFontIt = 1, TheOldDimFIt = 2;
int32_t IndElemGraf = 0;

namespace {

ElemGrafT* gBlock = nullptr;
std::unordered_map<uint32_t, std::vector<unsigned char>> gPictures;
uint32_t gNextHandle = 1;
// Decoded pictures by handle; a null entry is a picture tried and not drawable.
std::unordered_map<uint32_t, std::unique_ptr<platform::Bitmap>> gDecoded;

}  // namespace

void FreeGraphicElements() {
    // Must come before the frees: the picture handles are found by walking the records.
    ClearGraphicElements();
    std::free(ArrElemGraf);
    std::free(gBlock);
    ArrElemGraf = nullptr;
    gBlock = nullptr;
    MaxElementiGraf = 0;
}

bool AllocateGraphicElements(int32_t capacity) {
    FreeGraphicElements();
    // The old table is already gone here, so a refused capacity leaves an empty table of capacity
    // 0.
    if (capacity < 0 || capacity > kMaxElementiGrafLimite) return false;
    // Capacity 0 still allocates one record, because calloc of zero items may return null and
    // would look like a failure.
    const size_t n = capacity ? static_cast<size_t>(capacity) : 1;
    gBlock = static_cast<ElemGrafT*>(std::calloc(n, sizeof(ElemGrafT)));
    ArrElemGraf = static_cast<ElemGrafT**>(std::calloc(n, sizeof(ElemGrafT*)));
    if (!gBlock || !ArrElemGraf) {
        FreeGraphicElements();
        return false;
    }
    for (int32_t i = 0; i < capacity; ++i) ArrElemGraf[i] = &gBlock[i];
    MaxElementiGraf = capacity;
    return true;
}

void ClearGraphicElements() {
    for (int32_t i = 0; i < IndElemGraf && ArrElemGraf; ++i) {
        ElemGrafT& e = *ArrElemGraf[i];
        if (e.tipo == kElemPict) {
            DisposePictureHandle(e.pict.pict);
            e.pict.pict = 0;
        }
    }
    IndElemGraf = 0;
}

uint32_t NewPictureHandle(std::vector<unsigned char> bytes) {
    while (gNextHandle == 0 || gPictures.count(gNextHandle)) ++gNextHandle;
    uint32_t h = gNextHandle++;
    gPictures.emplace(h, std::move(bytes));
    return h;
}

// The pointer stays valid while other pictures are added, but not after this handle is disposed.
const std::vector<unsigned char>* PictureBytes(uint32_t handle) {
    auto it = gPictures.find(handle);
    return it == gPictures.end() ? nullptr : &it->second;
}

void DisposePictureHandle(uint32_t handle) {
    gPictures.erase(handle);
    gDecoded.erase(handle);
}

const platform::Bitmap* PictureImage(uint32_t handle) {
    auto cached = gDecoded.find(handle);
    if (cached != gDecoded.end()) return cached->second.get();
    const std::vector<unsigned char>* bytes = PictureBytes(handle);
    // An unknown handle is not cached, so the number can still be decoded once bytes are stored
    // under it.
    if (!bytes) return nullptr;
    std::unique_ptr<platform::Bitmap> image;
    if (auto d = platform::DecodePict(bytes->data(), bytes->size()))
        image = std::make_unique<platform::Bitmap>(std::move(d->pixels));
    // A failed decode is stored as null too, so later calls return at the lookup above without
    // decoding again.
    return gDecoded.emplace(handle, std::move(image)).first->second.get();
}

void Memorizza(uint8_t kind, double x, double y, double width, double height, int16_t colour,
               const unsigned char* text) {
    if (IndElemGraf >= MaxElementiGraf) {
        platform::SysBeep(30);
        return;
    }
    ElemGrafT& e = *ArrElemGraf[IndElemGraf++];
    // The picture handle was put into the slot by the caller.
    const uint32_t handle = kind == kElemPict ? e.pict.pict : 0;
    // Wipes whatever an earlier element left in the slot, including the handle, which is why it
    // was read first.
    e = ElemGrafT{};
    e.tipo = kind;
    if (kind == kElemTesto) {
        ElemTestoT& t = e.testo;
        t.x = x;
        t.y = y;
        // The text is a length-prefixed string: a length byte of 60 is cut to 40, and null gives
        // an empty text.
        const unsigned n = text ? std::min<unsigned>(text[0], 40) : 0;
        t.testo[0] = uint8_t(n);
        if (n) std::memcpy(t.testo + 1, text + 1, n);
        t.stile = gTxStyle.face;
        t.font = gFontID;
        t.size = gTxStyle.size;
        t.colore = colour;
        MeasureText(e);
    } else if (kind == kElemPict) {
        ElemPictT& p = e.pict;
        p.x = x;
        p.y = y;
        p.larghezza = width;
        p.altezza = height;
        p.pict = handle;
        std::memcpy(p.creatore, "Kelvo C", 7);
        p.uno[0] = p.uno[1] = 1;
    }
}

void MeasureText(ElemGrafT& e) {
    ElemTestoT& t = e.testo;
    // Measuring changes the current text state, so it is saved here and put back at the end.
    const platform::TextState saved = platform::GetTextState();
    platform::TextFace(t.stile);
    platform::TextFont(t.font);
    platform::TextMode(platform::kSrcOr);
    platform::TextSize(t.size);
    t.larghezza = platform::StringWidth(t.testo);
    t.altezza = t.size;
    platform::SetTextState(saved);
}
