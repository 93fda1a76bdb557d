/*
 * Shows numbered alerts through a replaceable service, after putting the parameter texts into
 * their wording. The four parameter texts are held twice, in Mac Roman and in UTF-8, and each
 * setter refreshes both arrays so that they stay in step. The alert calls all pass through Show,
 * which uses the UTF-8 set, so ParamText must be called before the alert that needs it.
 */
#include "platform/alerts.h"

#include "platform/headless/headless_alerts.h"
#include "platform/text_encoding.h"

namespace platform {
namespace {

// Not owned: nothing here deletes the service, so it must outlive its use.
AlertService* gAlerts = nullptr;
std::array<PStr255, 4> gParams = {PStr255(""), PStr255(""), PStr255(""), PStr255("")};
std::array<std::string, 4> gTexts;  // the same, UTF-8

int16_t Show(int16_t id, AlertKind kind) {
    AlertResource a;
    if (!GetAlertResource(id, a)) {
        a.id = id;
        // The stand-by text keeps ^0, so the first parameter still reaches the user: alert 300
        // with "disk" reads "Alert 300 disk".
        a.text = "Alert " + std::to_string(id) + " ^0";
        a.buttons = {"OK"};
    }
    // Plain leaves the kind given by the resource; the other calls override it.
    if (kind != AlertKind::Plain) a.kind = kind;
    return Alerts().RunAlert(a, ExpandAlertText(a.text, gTexts), gTexts);
}

}  // namespace

AlertService& Alerts() { return gAlerts ? *gAlerts : headless::Alerts(); }
void SetAlertService(AlertService* service) { gAlerts = service; }

void ParamText(const PString& p0, const PString& p1, const PString& p2, const PString& p3) {
    gParams[0] = PStr255(static_cast<const unsigned char*>(p0));
    gParams[1] = PStr255(static_cast<const unsigned char*>(p1));
    gParams[2] = PStr255(static_cast<const unsigned char*>(p2));
    gParams[3] = PStr255(static_cast<const unsigned char*>(p3));
    for (int i = 0; i < 4; ++i) gTexts[i] = ToUtf8(gParams[i]);
}

void ParamText(const char* p0, const char* p1, const char* p2, const char* p3) {
    ParamText(PStr255(p0), PStr255(p1), PStr255(p2), PStr255(p3));
}

void ParamTextUtf8(const std::string& p0, const std::string& p1, const std::string& p2, const std::string& p3) {
    // The UTF-8 texts are stored as given rather than converted back from gParams, since Mac Roman
    // cannot hold every character.
    gTexts = {p0, p1, p2, p3};
    for (int i = 0; i < 4; ++i) gParams[i] = FromUtf8(gTexts[i]);
}

const std::array<PStr255, 4>& CurrentParamText() { return gParams; }
const std::array<std::string, 4>& CurrentParamTextUtf8() { return gTexts; }

int16_t Alert(int16_t id) { return Show(id, AlertKind::Plain); }
int16_t StopAlert(int16_t id) { return Show(id, AlertKind::Stop); }
int16_t NoteAlert(int16_t id) { return Show(id, AlertKind::Note); }
int16_t CautionAlert(int16_t id) { return Show(id, AlertKind::Caution); }

std::string ExpandAlertText(const std::string& text, const std::array<std::string, 4>& params) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // One pass over the text, so a ^1 inside an inserted parameter is not expanded again. A ^
        // at the end, or before anything but 0 to 3, stays as it is.
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3') {
            out += params[text[i + 1] - '0'];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace platform
