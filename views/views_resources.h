// Resource numbers of the plan, section and data views: the number dialog
// and their texts of string list kStrTexts.
#pragma once

#include <cstdint>

// Dialogs.
constexpr int16_t kDialogChooseNumber = 2014;  // ^0 the largest number accepted

// Items of string list kStrTexts: the section sheet's table.
constexpr int16_t kStrSheetDeflection = 11;
constexpr int16_t kStrSheetDistances = 12;
constexpr int16_t kStrSheetProgressive = 13;
constexpr int16_t kStrSheetPartial = 14;
constexpr int16_t kStrSheetElevations = 15;  // both surfaces: Z1 - Z2
constexpr int16_t kStrSheetElevation = 16;
constexpr int16_t kStrSheetSlopes = 17;  // both surfaces
constexpr int16_t kStrSheetSlope = 18;
constexpr int16_t kStrSheetAreas = 19;  // both surfaces
constexpr int16_t kStrSheetArea = 20;
constexpr int16_t kStrSheetReference = 22;
constexpr int16_t kStrSheetSides = 23;
constexpr int16_t kStrSheetRunning = 79;  // the area column's second line

// Items of string list kStrTexts: status texts of the tools.
constexpr int16_t kStrPolygonFromScratch = 24;
constexpr int16_t kStrPolygonAdding = 25;
constexpr int16_t kStrClickViewCentre = 67;
constexpr int16_t kStrDragEyePoint = 68;
constexpr int16_t kStrRectangleFromScratch = 77;
constexpr int16_t kStrRectangleAdding = 78;
constexpr int16_t kStrSelectPoints = 151;  // 128 is the GDL export's title
constexpr int16_t kStrImportPictureTitle = 143;
