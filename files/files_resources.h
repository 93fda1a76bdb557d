// Resource numbers of the document and of the imports and exports: their
// alerts and their texts of string list kStrTexts.
#pragma once

#include <cstdint>

// Alerts of the document.
constexpr int16_t kAlertSectionVertices = 36;     // ^0 the section, ^1 its vertices
constexpr int16_t kAlertNoMemoryForPicture = 130;  // also a texture or a surface
constexpr int16_t kAlertTooManyPoints = 139;      // more than any table holds
constexpr int16_t kAlertPointsOverLimit = 140;    // ^0 the points, over the memory settings
constexpr int16_t kAlertDocumentVersion = 141;    // ^0 the version read
constexpr int16_t kAlertDocumentDamaged = 142;    // ^0 what cannot be right
constexpr int16_t kAlertTablesTooSmall = 143;     // ^0 the count, ^1 of what, ^2 the limit

// Alerts of the imports and exports.
constexpr int16_t kAlertPolylineNoPoint = 35;         // ^0 the point a polyline names
constexpr int16_t kAlertLineUnreadable = 3008;        // ^0 the line; continue or stop
constexpr int16_t kAlertPointTableFull = 3041;        // ^0 the points read
constexpr int16_t kAlertXyzLinesByName = 3050;        // ^0 the fixed lines at risk
constexpr int16_t kAlertXyzNamesMisread = 3051;       // ^0 the points at risk
constexpr int16_t kAlertDemCellUnreadable = 3052;     // ^0 the cell; continue or stop
constexpr int16_t kAlertDemCellSize = 3053;           // ^0 the cell size read
constexpr int16_t kAlertDxfBinary = 3054;
constexpr int16_t kAlertDxfTruncated = 3055;          // ^0 the points, ^1 the lines read
constexpr int16_t kAlertMergeFailed = 3056;
constexpr int16_t kAlertFeruxTooManyTriangles = 3060;  // ^0 the triangles

// Items of string list kStrTexts.
constexpr int16_t kStrImportingXyz = 41;
constexpr int16_t kStrImportXyzTitle = 42;
constexpr int16_t kStrExportDxf3dTitle = 43;
constexpr int16_t kStrExportXyzTitle = 44;
constexpr int16_t kStrWritingXyz = 45;
constexpr int16_t kStrSavingDocument = 46;
constexpr int16_t kStrOpeningDocument = 47;
constexpr int16_t kStrWritingFerux = 48;
constexpr int16_t kStrSaveAsTitle = 49;
constexpr int16_t kStrExportFeruxTitle = 50;
constexpr int16_t kStrOpenTitle = 51;
constexpr int16_t kStrSaveUntitledTitle = 52;
constexpr int16_t kStrPointListHeader = 82;  // the heading of the point list
constexpr int16_t kStrUntitled = 83;         // the name of a survey never saved
constexpr int16_t kStrImportDxfTitle = 116;
constexpr int16_t kStrExportDxfTitle = 123;
constexpr int16_t kStrExportGdlTitle = 128;
constexpr int16_t kStrExportTextTitle = 139;
constexpr int16_t kStrImportDemTitle = 147;
constexpr int16_t kStrImportingDem = 148;
constexpr int16_t kStrMergingSurvey = 150;

// The DXF import's dialog: the smallest distance between polyline vertices.
constexpr int16_t kDialogDxfImport = 134;
constexpr int16_t kDxfFilterItem = 4;
