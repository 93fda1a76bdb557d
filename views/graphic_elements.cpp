/*
 * Owns the storage of the graphic elements and the bytes of their pictures.
 * AllocateGraphicElements makes one zeroed block with a table of pointers into it, and Memorizza
 * fills the next slot until MaxElementiGraf is reached. Picture bytes live apart in a map, and
 * elements refer to them by handle.
 */
#include "views/graphic_elements.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "platform/system.h"

ElemGrafT** ArrElemGraf = nullptr;
int32_t IndElemGraf = 0;

namespace {

ElemGrafT* gBlock = nullptr;
std::unordered_map<uint32_t, std::vector<unsigned char>> gPictures;
uint32_t gNextHandle = 1;

}  // namespace

// Clearing comes first because it reads the elements to release their picture handles, which would
// be lost with the block.
void FreeGraphicElements() {
    ClearGraphicElements();
    std::free(ArrElemGraf);
    std::free(gBlock);
    ArrElemGraf = nullptr;
    gBlock = nullptr;
    MaxElementiGraf = 0;
}

bool AllocateGraphicElements(int32_t capacity) {
    FreeGraphicElements();
    if (capacity < 0 || capacity > kMaxElementiGrafLimite) return false;
    // Capacity 0 still allocates one entry, so success leaves a non-null table; MaxElementiGraf
    // stays 0 and Memorizza refuses every element.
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

bool Memorizza(double x, double y, double width, double height) {
    if (!ArrElemGraf || IndElemGraf >= MaxElementiGraf) {
        platform::SysBeep(30);
        return false;
    }
    ElemGrafT& e = *ArrElemGraf[IndElemGraf];
    // The handle already in the slot is carried across the memset, so a caller can place it there
    // before the call.
    const uint32_t handle = e.pict.pict;
    std::memset(&e, 0, sizeof e);
    e.tipo = kElemPict;
    static const char kCreatore[] = "Kelvo C";
    std::memcpy(e.pict.creatore, kCreatore, sizeof kCreatore - 1);
    e.pict.uno[0] = e.pict.uno[1] = 1;
    e.pict.x = x;
    e.pict.y = y;
    e.pict.pict = handle;
    e.pict.larghezza = width;
    e.pict.altezza = height;
    ++IndElemGraf;
    return true;
}

// Handle 0 stands for no picture and is skipped, as are handles still in use if the counter wraps
// round.
uint32_t NewPictureHandle(std::vector<unsigned char> bytes) {
    while (gNextHandle == 0 || gPictures.count(gNextHandle)) ++gNextHandle;
    uint32_t h = gNextHandle++;
    gPictures.emplace(h, std::move(bytes));
    return h;
}

// The pointer stays valid while other pictures are added, until this handle is disposed of.
const std::vector<unsigned char>* PictureBytes(uint32_t handle) {
    auto it = gPictures.find(handle);
    return it == gPictures.end() ? nullptr : &it->second;
}

void DisposePictureHandle(uint32_t handle) { gPictures.erase(handle); }
