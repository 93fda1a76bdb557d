// The system clipboard: a set of data by MIME type, put together between
// Clear and Commit. Images go as PNG with their resolution (the Qt side
// encodes and decodes them); the program's own pictures as a private type.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace platform {

constexpr const char* kPictMime = "application/x-kelvoc-pict";
constexpr const char* kTextMime = "text/plain;charset=utf-8";

enum class ClipboardImage { None, Ok, TooLarge };

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual void Clear() = 0;
    virtual void Put(const std::string& mime, const std::vector<uint8_t>& bytes) = 0;
    virtual void PutImage(const Bitmap& image, double ppi) = 0;
    // Plain text, UTF-8 with LF line ends.
    virtual void PutText(const std::string& utf8) { Put(kTextMime, {utf8.begin(), utf8.end()}); }
    virtual void Commit() = 0;
    virtual bool Get(const std::string& mime, std::vector<uint8_t>& bytes) = 0;
    // Any image on the clipboard, with its resolution (72 when it has none).
    virtual ClipboardImage GetImage(Bitmap& image, double& hRes, double& vRes) = 0;
};

// Headless: a store the tests read and fill.
class HeadlessClipboard : public ClipboardService {
public:
    void Clear() override;
    void Put(const std::string& mime, const std::vector<uint8_t>& bytes) override;
    void PutImage(const Bitmap& image, double ppi) override;
    void Commit() override;
    bool Get(const std::string& mime, std::vector<uint8_t>& bytes) override;
    ClipboardImage GetImage(Bitmap& image, double& hRes, double& vRes) override;

    std::map<std::string, std::vector<uint8_t>> data;  // committed
    Bitmap image;                                      // committed, empty for none
    double ppi = 0;

private:
    std::map<std::string, std::vector<uint8_t>> pending_;
    Bitmap pendingImage_;
    double pendingPpi_ = 0;
};

ClipboardService& Clipboard();
HeadlessClipboard& HeadlessClipboardStore();
void SetClipboardService(ClipboardService* service);  // null restores the headless one

}  // namespace platform
