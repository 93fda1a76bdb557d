// Picture files brought onto the plan as picture elements, at their natural
// size on paper with their corner at the sheet origin.
#pragma once

#include <string>
#include <vector>

// The world extent (metres at the plan's drawing scale) of an image of
// pxWidth x pxHeight pixels at the resolution given (pixels per inch).
void PictureSizeOnPlan(int pxWidth, int pxHeight, double hRes, double vRes, double& width,
                       double& height);
// Adds the picture bytes as an element of that size at the sheet origin;
// false (and nothing added) when the table is full.
bool AddPictureElement(std::vector<unsigned char> pict, int pxWidth, int pxHeight, double hRes,
                       double vRes);

// The Import submenu's picture command: asks for an image file and adds it.
void ImportaPict();
// The open dialog for an image file, titled STR# 129 item 143; false when cancelled.
bool ChooseImageFile(std::string& path);
// The same for a path already chosen.
void ImportPictureFile(const std::string& path);
