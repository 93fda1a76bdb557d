// The menu bar's menus and items, item 1 first (every layer enables,
// disables and checks them).
#pragma once

#include <cstdint>

// Menus the menu enum of shell_services.h does not name yet
// (kFileMenu 2, kEditMenu 3, kMenu5 the Data menu, kMenu6 the Compute menu,
// kZoomMenu 7, kExportMenu 41, kImportMenu 42).
constexpr int16_t kAppMenu = 1;
// Takes 4, the number left between the Edit menu's 3 and the Data menu's 5.
constexpr int16_t kDrawMenu = 4;
// Item n here and item n of the string list kStrSectionNames stand for the same section, so both
// must keep the same order.
constexpr int16_t kSectionMenu = 40;  // item n: section n
// Continues after the export and import menus, 41 and 42. Menu numbers must differ, because item
// numbers restart at 1 from menu to menu.
constexpr int16_t kRendererMenu = 43;
constexpr int16_t kSwatchMenu = 44;
constexpr int16_t kFontMenu = 100;
constexpr int16_t kSizeMenu = 101;
constexpr int16_t kStyleMenu = 102;
constexpr int16_t kColourMenu = 103;  // the colour table's names

// An item number means something only together with its menu: 1 is also kItemFileNew,
// kItemEditUndo and kItemZoomScale1.
constexpr int16_t kItemAbout = 1;

// File menu.
constexpr int16_t kItemFileNew = 1;
constexpr int16_t kItemFileOpen = 2;
constexpr int16_t kItemFileClose = 3;
constexpr int16_t kItemFileSave = 4;
constexpr int16_t kItemFileSaveAs = 5;
// The numbers are positions, so the skipped 6 still counts: adding or removing an item shifts the
// constants after it.
constexpr int16_t kItemFileXyzFormat = 7;
// Import and export are positions in the File menu here; the formats have numbers of their own in
// the submenus 42 and 41.
constexpr int16_t kItemFileImport = 9;
constexpr int16_t kItemFileExport = 10;
constexpr int16_t kItemFileMerge = 12;
constexpr int16_t kItemFilePageSetup = 14;
constexpr int16_t kItemFilePrint = 15;
constexpr int16_t kItemFileQuit = 17;

// Edit menu.
constexpr int16_t kItemEditUndo = 1;
constexpr int16_t kItemEditRedo = 2;
constexpr int16_t kItemEditCopy = 5;
constexpr int16_t kItemEditPastePicture = 6;
constexpr int16_t kItemEditClear = 7;
constexpr int16_t kItemEditRemoveAll = 9;  // the triangulation and the lines
constexpr int16_t kItemEditRemoveTriangulation = 10;
constexpr int16_t kItemEditRemoveDuplicates = 11;
// Items 13 to 16 alternate in direction, odd towards break lines and even towards edges; the forms
// for all of them sit 2 above the single ones.
constexpr int16_t kItemEditEdgeToBreakLine = 13;
constexpr int16_t kItemEditBreakLineToEdge = 14;
constexpr int16_t kItemEditAllEdgesToBreakLines = 15;
constexpr int16_t kItemEditAllBreakLinesToEdges = 16;
constexpr int16_t kItemEditRotatePicture = 18;
constexpr int16_t kItemEditScalePicture = 19;
constexpr int16_t kItemEditSelection = 20;

// Draw menu.
constexpr int16_t kItemDrawBreakLines = 1;
constexpr int16_t kItemDrawSection = 2;
constexpr int16_t kItemDrawSettings = 4;
constexpr int16_t kItemDrawSelectable = 5;  // graphic elements selectable
constexpr int16_t kItemDrawPlaceText = 7;
constexpr int16_t kItemDrawFont = 8;
constexpr int16_t kItemDrawSize = 9;
constexpr int16_t kItemDrawStyle = 10;
constexpr int16_t kItemDrawColourTable = 12;
constexpr int16_t kItemDrawColour = 13;
constexpr int16_t kItemDrawMarker = 14;
constexpr int16_t kItemDrawRotoTranslation = 16;
constexpr int16_t kItemDrawChangeElevations = 17;
constexpr int16_t kItemDrawMovePoints = 18;
constexpr int16_t kItemDrawMoveElevations = 19;
// s counts from 0: s = 0 gives 21 and s = 1 gives 22, so the two items must stay adjacent.
constexpr int16_t kItemDrawSurface1 = 21;  // surface s: kItemDrawSurface1 + s
constexpr int16_t kItemDrawSurface2 = 22;

// Data menu (kMenu5).
constexpr int16_t kItemDataNewPoint = 1;
constexpr int16_t kItemDataEditPoint = 2;
constexpr int16_t kItemDataSectionVertices = 4;
constexpr int16_t kItemDataEditVertex = 5;
constexpr int16_t kItemDataWindow = 7;
constexpr int16_t kItemDataGeneral = 9;
constexpr int16_t kItemDataSurfaces = 10;
constexpr int16_t kItemDataSections = 11;
constexpr int16_t kItemDataUnits = 12;
constexpr int16_t kItemDataMemory = 13;
constexpr int16_t kItemDataLighting = 15;
constexpr int16_t kItemDataCamera = 16;
// Distinct from kItemCompute3DView, which is 14 in the Compute menu.
constexpr int16_t kItemData3DView = 17;
constexpr int16_t kItemDataTexture = 18;
constexpr int16_t kItemDataRenderer = 19;
constexpr int16_t kItemDataRendererSettings = 20;

// Compute menu (kMenu6).
constexpr int16_t kItemComputeTriangulate = 1;
// In both pairs the adding item is the from-scratch item plus 1: 2 and 3 for the rectangle, 4 and
// 5 for the polygon.
constexpr int16_t kItemComputeRectangleFromScratch = 2;
constexpr int16_t kItemComputeRectangleAdding = 3;
constexpr int16_t kItemComputePolygonFromScratch = 4;
constexpr int16_t kItemComputePolygonAdding = 5;
constexpr int16_t kItemComputeContours = 7;
constexpr int16_t kItemComputeTriangulateAndContours = 8;
constexpr int16_t kItemComputeCheck = 9;
constexpr int16_t kItemComputeSectionsWindow = 11;
constexpr int16_t kItemComputeSection = 12;
constexpr int16_t kItemComputeAxonometric = 13;
constexpr int16_t kItemCompute3DView = 14;
constexpr int16_t kItemComputeAreaVolume = 16;
constexpr int16_t kItemComputeCalculator = 17;

// Zoom menu: the zoom modes of FaiZoom.
constexpr int16_t kItemZoomScale1 = 1;
constexpr int16_t kItemZoomWholeSheet = 2;
// The item number is not the scale: scale 2 is item 3 and half is item 5. As the numbers double as
// zoom modes, moving an item also changes the mode it stands for.
constexpr int16_t kItemZoomScale2 = 3;
constexpr int16_t kItemZoomScale4 = 4;
constexpr int16_t kItemZoomHalf = 5;
constexpr int16_t kItemZoomQuarter = 6;
constexpr int16_t kItemZoomRectangle = 7;
constexpr int16_t kItemZoomFit = 8;
constexpr int16_t kItemZoomIn = 9;
constexpr int16_t kItemZoomOut = 10;

// Export submenu.
constexpr int16_t kItemExportXyzAll = 1;
constexpr int16_t kItemExportXyzSelected = 2;
constexpr int16_t kItemExportSketra = 3;
constexpr int16_t kItemExportFerux = 4;
constexpr int16_t kItemExportGdl = 5;
constexpr int16_t kItemExportDxfPolylines = 6;
constexpr int16_t kItemExportDxfFaces = 7;
constexpr int16_t kItemExportDxfFrontView = 8;
constexpr int16_t kItemExport3dmf = 9;
constexpr int16_t kItemExport3ds = 10;
// The import submenu has an add-model item of its own, number 6, so the two constants are not
// interchangeable.
constexpr int16_t kItemExportAddModel = 11;
constexpr int16_t kItemExportTextReport = 12;

// Import submenu.
constexpr int16_t kItemImportPicture = 1;
constexpr int16_t kItemImportXyz = 2;
constexpr int16_t kItemImportTexture = 3;
constexpr int16_t kItemImportDxf = 4;
constexpr int16_t kItemImportDem = 5;
constexpr int16_t kItemImportAddModel = 6;

// Style menu.
constexpr int16_t kItemStylePlain = 1;
// Upper bound for a loop over the style items, which starts at kItemStylePlain; items 2 to 6 have
// no constants.
constexpr int16_t kItemStyleShadow = 7;  // the last
