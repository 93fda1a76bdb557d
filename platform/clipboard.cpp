/*
 * Keeps an in-memory clipboard and hands out either it or an installed service. Clear, Put and
 * PutImage touch the pending set alone; readers see the change after Commit.
 */
#include "platform/clipboard.h"

namespace platform {

namespace {
ClipboardService* gClipboard = nullptr;
}

void HeadlessClipboard::Clear() {
    pending_.clear();
    pendingImage_ = Bitmap();
    pendingPpi_ = 0;
}

void HeadlessClipboard::Put(const std::string& mime, const std::vector<uint8_t>& bytes) {
    pending_[mime] = bytes;
}

void HeadlessClipboard::PutImage(const Bitmap& bitmap, double resolution) {
    pendingImage_ = bitmap;
    pendingPpi_ = resolution;
}

void HeadlessClipboard::Commit() {
    // Copies rather than moves, so a later Put and Commit without Clear adds to the same set.
    data = pending_;
    image = pendingImage_;
    ppi = pendingPpi_;
}

bool HeadlessClipboard::Get(const std::string& mime, std::vector<uint8_t>& bytes) {
    auto it = data.find(mime);
    // A missing type leaves the caller's bytes untouched.
    if (it == data.end()) return false;
    bytes = it->second;
    return true;
}

ClipboardImage HeadlessClipboard::GetImage(Bitmap& out, double& hRes, double& vRes) {
    if (image.Width() == 0) return ClipboardImage::None;
    out = image;
    // A resolution of zero or less counts as none and becomes 72.
    hRes = vRes = ppi > 0 ? ppi : 72;
    return ClipboardImage::Ok;
}

HeadlessClipboard& HeadlessClipboardStore() {
    static HeadlessClipboard store;
    return store;
}

ClipboardService& Clipboard() { return gClipboard ? *gClipboard : HeadlessClipboardStore(); }

void SetClipboardService(ClipboardService* service) { gClipboard = service; }

}  // namespace platform
