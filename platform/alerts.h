// Alerts by resource number, with the parameter texts ^0 to ^3.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/pascal_string.h"
#include "platform/resources.h"

namespace platform {

// What the screen (or a test script) does with an alert.
class AlertService {
public:
    virtual ~AlertService() = default;
    // Shows the alert with its text already expanded (UTF-8) and returns the
    // item hit (1 is the first button). params are the parameter texts, UTF-8.
    virtual int16_t RunAlert(const AlertResource& alert, const std::string& text,
                             const std::array<std::string, 4>& params) = 0;
};

// The service in use; the headless one until another is installed.
AlertService& Alerts();
void SetAlertService(AlertService* service);  // null restores the headless one

void ParamText(const PString& p0, const PString& p1, const PString& p2, const PString& p3);
void ParamText(const char* p0, const char* p1 = "", const char* p2 = "", const char* p3 = "");
// Parameter texts in UTF-8, shown as they stand (a file's name as the file
// system holds it); CurrentParamText holds their Mac Roman form.
void ParamTextUtf8(const std::string& p0, const std::string& p1 = "", const std::string& p2 = "",
                   const std::string& p3 = "");
const std::array<PStr255, 4>& CurrentParamText();
const std::array<std::string, 4>& CurrentParamTextUtf8();

// Each shows the alert of that number (kind taken from the call) and returns
// the item hit. An alert missing from the resources still shows its number.
int16_t Alert(int16_t id);
int16_t StopAlert(int16_t id);
int16_t NoteAlert(int16_t id);
int16_t CautionAlert(int16_t id);

// The alert's text with ^0..^3 replaced by the parameter texts (UTF-8).
std::string ExpandAlertText(const std::string& text, const std::array<std::string, 4>& params);

}  // namespace platform
