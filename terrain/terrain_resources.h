// Resource numbers of the terrain model: its alerts, its texts of string
// list kStrTexts, and the calculator registers the measures are put in.
#pragma once

#include <cstdint>

// Alerts.
// The drawing and section settings dialogs, named in the shell's records.
constexpr int16_t kDialogSections = 2008;
constexpr int16_t kDialogDrawing = 2013;

constexpr int16_t kAlertSelectLineFirst = 145;       // making a fixed line with no line selected
constexpr int16_t kAlertSelectFixedLineFirst = 146;  // making a triangulation line with none
constexpr int16_t kAlertDuplicatesDeleted = 155;     // ^0 the points deleted
constexpr int16_t kAlertContoursFull = 3042;         // the contour table can still be raised
constexpr int16_t kAlertContoursFullAtMost = 3043;   // the contour table is at its largest

// Items of string list kStrTexts.
constexpr int16_t kStrCuttingModel = 26;
constexpr int16_t kStrMeasuringPolygon = 29;
constexpr int16_t kStrTrianglesInPolygon = 30;
constexpr int16_t kStrVolumesHeader = 31;
constexpr int16_t kStrVolumeBalance = 32;
constexpr int16_t kStrWholeModelVolume = 33;
constexpr int16_t kStrTracingContours = 37;
constexpr int16_t kStrOrderingTriangles = 66;
constexpr int16_t kStrComputingSlopes = 71;
constexpr int16_t kStrBuildingTriangleList = 72;
constexpr int16_t kStrCheckingTriangulation = 73;
constexpr int16_t kStrTriangulatingPoint = 74;
constexpr int16_t kStrVolumeTotals = 140;
constexpr int16_t kStrSurfaceArea = 146;
constexpr int16_t kStrDeletingDuplicates = 149;

// Registers of the calculator (RisultatiCalcT::registro).
constexpr int16_t kRegMemory = 0;
constexpr int16_t kRegAccumulator = 1;
constexpr int16_t kRegDisplay = 2;
constexpr int16_t kRegArea = 3;             // area of the measuring polygon
constexpr int16_t kRegPerimeter = 4;        // its sides, the closing one included
constexpr int16_t kRegLength = 5;           // its sides without the closing one
constexpr int16_t kRegDeltaX = 6;           // last vertex less the first
constexpr int16_t kRegDeltaY = 7;
constexpr int16_t kRegDeltaZ = 8;
constexpr int16_t kRegFirstElevation = 9;   // elevation of the first vertex
constexpr int16_t kRegLastElevation = 10;   // elevation of the last vertex
constexpr int16_t kRegDistance = 11;        // first vertex to the last
constexpr int16_t kRegFactor = 12;          // what every recalled measure is multiplied by
constexpr int16_t kRegBearing = 13;         // first vertex to the last
constexpr int16_t kRegSlope = 14;           // per cent
constexpr int16_t kRegCutVolume = 15;
constexpr int16_t kRegFillVolume = 16;
constexpr int16_t kRegModelVolume = 17;     // the whole model's
constexpr int16_t kRegPlanArea = 18;        // of the triangles inside the polygon
constexpr int16_t kRegSurfaceArea = 19;
constexpr int16_t kRegisterCount = 20;
