// Resource numbers of the 3D view: its alerts and its messages (string list
// kStr3DMessages).
#pragma once

#include <cstdint>

// Alerts.
constexpr int16_t kAlert3DMessage = 128;      // ^0 to ^3: the message
constexpr int16_t kAlertNoMemoryFor3D = 129;  // a 3D window of this size
constexpr int16_t kAlertModelMissing = 131;   // ^0 the model file's name
constexpr int16_t kItemLocateModel = 1;

// The added model's placement dialog.
constexpr int16_t kDialogPlaceModel = 136;
constexpr int16_t kItemPlaceOK = 1, kItemPlaceCancel = 2, kItemPlaceDelete = 27;
constexpr int16_t kItemPlaceTranslation = 4, kItemPlaceRotation = 10, kItemPlaceScale = 16;  // x; y, z 2 and 4 on

// STR# 129 items of the 3D view.
constexpr int16_t kStrExport3DTitle = 114;
constexpr int16_t kStrChooseModel = 144;

// String list of the 3D engine's messages.
constexpr int16_t kStr3DMessages = 130;
constexpr int16_t kMsgNoDrawingArea = 15;
constexpr int16_t kMsgNoRenderer = 17;
constexpr int16_t kMsgNoCamera = 18;
constexpr int16_t kMsgCameraNotGiven = 19;
constexpr int16_t kMsgNoLights = 20;
constexpr int16_t kMsgNoView = 23;
constexpr int16_t kMsgNotDrawn = 24;
constexpr int16_t kMsgCannotStartDrawing = 25;
constexpr int16_t kMsgNoCameraAfterResize = 27;
constexpr int16_t kMsgModelMissing = 30;
constexpr int16_t kMsgModelUnreadable = 31;
constexpr int16_t kMsgModelsFull = 32;
constexpr int16_t kMsgEngineTooOld = 33;

// The 3D settings dialogs and their items.
constexpr int16_t kDlogCamera = 1075;
constexpr int16_t kDlogView3DOld = 1076;
constexpr int16_t kDlogLighting = 1077;
constexpr int16_t kDlogView3D = 1078;
constexpr int16_t kDlogTexture = 135;
constexpr int16_t kLightApply = 33;
constexpr int16_t kViewApply = 22;
constexpr int16_t kCameraApply = 38;
constexpr int16_t kTextureRemove = 8;
constexpr int16_t kTexturePreview = 10;
constexpr int16_t kTextureApply = 13;

// Items of string list kStrTexts (foundation/foundation_resources.h).
constexpr int16_t kStrLightingStatus = 106;
constexpr int16_t kStrAmbientColourPrompt = 108;
constexpr int16_t kStrDirectionalColourPrompt = 109;  // also the view dialog's status text
constexpr int16_t kStrBackgroundPrompt = 110;
constexpr int16_t kStrCameraStatus = 111;
constexpr int16_t kStrViewAngleLabel = 112;
constexpr int16_t kStrWidthLabel = 113;
constexpr int16_t kStrNoTexture = 125;  // also the texture dialog's status text
constexpr int16_t kStrChoosePicture = 143;
