#include "views/graphic_elements.h"

#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "platform/pict.h"

ElemGrafT** ArrElemGraf = nullptr;
int32_t IndElemGraf = 0;

namespace {

ElemGrafT* gBlock = nullptr;
std::unordered_map<uint32_t, std::vector<unsigned char>> gPictures;
uint32_t gNextHandle = 1;
// Decoded pictures by handle; a null entry is a picture tried and not drawable.
std::unordered_map<uint32_t, std::unique_ptr<platform::Bitmap>> gDecoded;

}  // namespace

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
    if (!bytes) return nullptr;
    std::unique_ptr<platform::Bitmap> image;
    if (auto d = platform::DecodePict(bytes->data(), bytes->size()))
        image = std::make_unique<platform::Bitmap>(std::move(d->pixels));
    return gDecoded.emplace(handle, std::move(image)).first->second.get();
}
