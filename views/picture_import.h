// Picture files brought onto the plan as picture elements, at their natural
// size on paper with their corner at the sheet origin.
#pragma once

#include <string>
#include <vector>

#include "platform/image_files.h"
#include "platform/qd_types.h"

// The world extent (metres at the plan's drawing scale) of an image of
// pxWidth x pxHeight pixels at the resolution given (pixels per inch).
void PictureSizeOnPlan(int pxWidth, int pxHeight, double hRes, double vRes, double& width,
                       double& height);
// Adds the picture bytes as an element of that size at the sheet origin;
// false (and nothing added) when the table is full.
bool AddPictureElement(std::vector<unsigned char> pict, int pxWidth, int pxHeight, double hRes,
                       double vRes);

// The same with the element's corner at x, y (metres).
bool AddPictureElementAt(std::vector<unsigned char> pict, int pxWidth, int pxHeight, double hRes,
                         double vRes, double x, double y);
// Reads an image file as picture bytes; a failure is reported (the file-error
// alert, or ALRT 130 for an image too large) and gives false.
bool ReadPictureFile(const std::string& path, platform::ImportedImage& image);
void ImportPictureFileAt(const std::string& path, double x, double y);

// Drops on the plan at a position of its window: an image file, or picture
// bytes (sized by their frame and resolution, as a paste). Nothing when the
// element table is full.
void DropPictureFile(const std::string& path, Point at);
void MyInsertPICT(std::vector<unsigned char> pict, Point at);

// The Import submenu's picture command: asks for an image file and adds it.
void ImportaPict();
// The same for a path already chosen.
void ImportPictureFile(const std::string& path);
