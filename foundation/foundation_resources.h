// Resource numbers shared by the whole core: the number and file-error
// alerts, and the string lists every subsystem reads.
#pragma once

#include <cstdint>

// Alerts of a number that cannot be read and of a failing file operation.
constexpr int16_t kAlertNumberUnreadable = 1005;
constexpr int16_t kAlertFileNotFound = 1006;
constexpr int16_t kAlertVolumeNotFound = 1007;
constexpr int16_t kAlertNumberBadCharacter = 1008;
constexpr int16_t kAlertNumberTooLarge = 1009;
constexpr int16_t kAlertNumberTooSmall = 1010;
constexpr int16_t kAlertWholeNumberBadCharacter = 1012;
constexpr int16_t kAlertFileError = 1013;  // ^0 to ^3: the error's text

// String lists.
constexpr int16_t kStrSectionNames = 128;  // item n: the name of section n
constexpr int16_t kStrTexts = 129;         // the program's texts; each subsystem names its items

// Buttons of the alerts, as the alert hands them back.
constexpr int16_t kAnswerOk = 1;                         // the one button of a stop or note alert
constexpr int16_t kAnswerContinue = 1, kAnswerStop = 2;  // a line or cell that cannot be read
constexpr int16_t kAnswerCancel = 1, kAnswerDelete = 2;  // a deletion to confirm
