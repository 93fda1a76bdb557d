// Resource numbers of the application shell: its windows, alerts, dialogs
// and texts.
#pragma once

#include <cstdint>

// Windows (WIND).
constexpr int16_t kWindPlan = 1000;
constexpr int16_t kWindSection = 1001;
constexpr int16_t kWindAxonometric = 1002;
constexpr int16_t kWindData = 1003;
constexpr int16_t kWind3D = 1004;

// Alerts.
constexpr int16_t kAlertAskDelete = 134;           // the selected points; cancel or delete
constexpr int16_t kAlertSaveBeforeClosing = 3001;  // ^0 the survey
constexpr int16_t kAlertSaveBeforeQuitting = 3002;
constexpr int16_t kAlertNoMemoryForTables = 3006;

// Dialogs.
constexpr int16_t kDialogAbout = 1033;
constexpr int16_t kDialogSectionLetter = 2025;

// Items of string list kStrTexts.
constexpr int16_t kStrSectionToDraw = 10;
constexpr int16_t kStrUntitledPlan = 38;  // the plan window's first title
constexpr int16_t kStrNewPoint = 84;
constexpr int16_t kStrEditPoint = 85;
constexpr int16_t kStrSectionVertices = 86;
constexpr int16_t kStrEditVertex = 87;
constexpr int16_t kStrDeletingPoints = 138;
constexpr int16_t kStrPrintingPage = 152;  // "Printing page " k
constexpr int16_t kStrPageOf = 153;        // " of " n

// String list of the help tags: item 2i - 1 the short text of tool i, 2i the
// longer one; from 25 the icon strip's cells, the axonometric turns and the
// 3D window's strip buttons.
constexpr int16_t kStrHelpTags = 132;
