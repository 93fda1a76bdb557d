/*
 * Turns a picture from a file, a drop or PICT data in memory into a graphic element on the plan.
 * The file routes meet in ImportPictureFileAt, which reads the image; MyInsertPICT takes its size
 * from the data instead. All of them end in AddPictureElementAt, which works out the plan size,
 * stores the picture and registers the element. IndElemGraf serves as the next free slot and is
 * compared with MaxElementiGraf before it is used.
 */
#include "views/picture_import.h"

#include <vector>

#include "files/files_resources.h"
#include "foundation/file_errors.h"
#include "foundation/foundation_resources.h"
#include "platform/alerts.h"
#include "platform/file_dialogs.h"
#include "platform/image_files.h"
#include "platform/pict.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "terrain/shell_services.h"
#include "terrain/graphic_elements.h"
#include "views/transforms.h"
#include "terrain/view_state.h"
#include "views/views_resources.h"

void PictureSizeOnPlan(int pxWidth, int pxHeight, double hRes, double vRes, double& width,
                       double& height) {
    hRes = platform::UsableResolution(hRes);
    vRes = platform::UsableResolution(vRes);
    // Pixels over resolution give inches, and 72 points make an inch: 300 pixels at 150 per inch
    // are 144 points. Puntiml and scaladis[0] then bring this to plan size.
    width = pxWidth / hRes * 72.0 / Puntiml * scaladis[0];
    height = pxHeight / vRes * 72.0 / Puntiml * scaladis[0];
}

bool AddPictureElement(std::vector<unsigned char> pict, int pxWidth, int pxHeight, double hRes,
                       double vRes) {
    return AddPictureElementAt(std::move(pict), pxWidth, pxHeight, hRes, vRes, xfoglio[0], yfoglio[0]);
}

bool AddPictureElementAt(std::vector<unsigned char> pict, int pxWidth, int pxHeight, double hRes,
                         double vRes, double x, double y) {
    // With a full table the picture data is dropped and the plan stays as it was.
    if (IndElemGraf >= MaxElementiGraf) return false;
    double width = 0, height = 0;
    PictureSizeOnPlan(pxWidth, pxHeight, hRes, vRes, width, height);
    // Memorizza is given the position and size but no picture, so the handle must be in the slot
    // before the call.
    ArrElemGraf[IndElemGraf]->pict.pict = NewPictureHandle(std::move(pict));
    Memorizza(kElemPict, x, y, width, height, 0, nullptr);
    // Shown at once rather than at some later redraw.
    InvalWind(kPlanWindow);
    return true;
}

void ImportPictureFile(const std::string& path) { ImportPictureFileAt(path, xfoglio[0], yfoglio[0]); }

bool ReadPictureFile(const std::string& path, platform::ImportedImage& image) {
    short io = 0;
    switch (platform::ImageFiles().Read(path, image, io)) {
        case platform::ImageReadResult::Ok:
            return true;
        case platform::ImageReadResult::TooLarge:
            platform::StopAlert(kAlertNoMemoryForPicture);
            return false;
        case platform::ImageReadResult::FileError:
            // A failure that came without a negative code is reported as -36.
            ioerr2(io < 0 ? io : short(-36));
            return false;
    }
    return false;
}

void ImportPictureFileAt(const std::string& path, double x, double y) {
    // Tested before the read, so a full table costs no file access and raises no alert.
    if (IndElemGraf >= MaxElementiGraf) return;
    platform::ImportedImage image;
    // ReadPictureFile has already told the user what went wrong.
    if (!ReadPictureFile(path, image)) return;
    // Only the picture bytes are moved out; the size and resolution in image can still be read in
    // the same call.
    AddPictureElementAt(std::move(image.pict), image.width, image.height, image.hRes, image.vRes, x, y);
}

void DropPictureFile(const std::string& path, Point at) {
    puntotBase p;
    vidToReal(1, at, p);
    ImportPictureFileAt(path, p.x, p.y);
    // Asked for even when the import failed.
    InvalWind(kPlanWindow);
}

void MyInsertPICT(std::vector<unsigned char> pict, Point at) {
    if (IndElemGraf >= MaxElementiGraf) return;
    const platform::PictInfo info = platform::ReadPictInfo(pict.data(), pict.size());
    // Version 0 is treated as data that is no usable picture: a beep, and no element is added.
    if (info.version == 0) {
        platform::SysBeep(50);
        return;
    }
    puntotBase p;
    vidToReal(1, at, p);
    // Sized as a pasted picture: its frame at the picture's own resolution.
    AddPictureElementAt(std::move(pict), info.frame.right - info.frame.left,
                        info.frame.bottom - info.frame.top, info.hRes, info.vRes, p.x, p.y);
}

void ImportaPict() {
    platform::FileDialogRequest request;
    request.kind = platform::FileDialogRequest::Kind::Open;
    request.clientName = "Kelvo C";
    request.title = platform::ToUtf8(platform::GetIndString(kStrTexts, kStrImportPictureTitle));
    request.extensions = platform::ImageFiles().Extensions();
    request.flags = platform::kNoTypePopup;
    std::string path;
    // When the dialog gives no file, nothing is imported.
    if (platform::FileDialogs().Run(request, path)) ImportPictureFile(path);
}
