// Resource numbers of the settings and data-entry dialogs: the dialogs, their
// alerts and their texts of string list kStrTexts. Each dialog with many
// items names them in its own *_dialog_items.h.
#pragma once

#include <cstdint>

#include "terrain/terrain_resources.h"  // the drawing and section dialogs

// Dialogs.
constexpr int16_t kDialogSurfaces = 128;
constexpr int16_t kDialogRotoTranslation = 129;
constexpr int16_t kDialogMoveElevations = 130;
constexpr int16_t kDialogUnits = 133;
constexpr int16_t kDialogColours = 137;
constexpr int16_t kDialogMemory = 148;
constexpr int16_t kDialogScalePicture = 154;
constexpr int16_t kDialogChangeElevations = 156;
constexpr int16_t kDialogShiftPoints = 158;
constexpr int16_t kDialogPoints = 2003;
constexpr int16_t kDialogMarker = 2005;
constexpr int16_t kDialogGeneral = 2007;
constexpr int16_t kDialogSectionVertices = 2010;
constexpr int16_t kDialogAxonometric = 2016;
constexpr int16_t kDialogXyzFormat = 2017;
constexpr int16_t kDialogRotatePicture = 8000;

// The OK and Cancel buttons of every settings dialog.
constexpr int16_t kItemOk = 1;
constexpr int16_t kItemCancel = 2;

// Alerts.
constexpr int16_t kAlertFixedColours = 132;       // the first seven colours stay
constexpr int16_t kAlertDeleteColour = 133;       // cancel or delete
constexpr int16_t kAlertDeleteRecord = 3003;      // cancel or delete
constexpr int16_t kAlertColumnsRepeated = 3013;   // two columns of one kind

// Items of string list kStrTexts.
constexpr int16_t kStrChooseColour = 21;
constexpr int16_t kStrRotoTranslation = 53;
constexpr int16_t kStrXyzFormat = 54;
constexpr int16_t kStrGeneralSettings = 59;
constexpr int16_t kStrChangingElevations = 60;
constexpr int16_t kStrSectionSettings = 61;
constexpr int16_t kStrSurface1Colour = 62;
constexpr int16_t kStrSurface2Colour = 64;  // also the surface settings' status text
constexpr int16_t kStrDrawingSettings = 65;
constexpr int16_t kStrMeasuringUnits = 107;
constexpr int16_t kStrFirstColourName = 130;  // the fixed colours' names, black first
constexpr int16_t kStrNewColour = 137;
