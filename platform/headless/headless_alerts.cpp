/*
 * Records each alert before looking for a scripted answer, so one that falls back to item 1 still
 * appears in shown. Alerts() returns the single shared instance, whose records and answers persist
 * until Reset.
 */
#include "platform/headless/headless_alerts.h"

#include "platform/text_encoding.h"

namespace platform::headless {

int16_t HeadlessAlerts::RunAlert(const AlertResource& alert, const std::string& text,
                                 const std::array<std::string, 4>& params) {
    ShownAlert s{alert.id, alert.kind, text, {}};
    for (int i = 0; i < 4; ++i) s.params[i] = params[i];
    shown.push_back(s);
    if (answers.empty()) return 1;
    int16_t item = answers.front();
    answers.pop_front();
    return item;
}

std::vector<int16_t> HeadlessAlerts::Ids() const {
    std::vector<int16_t> ids;
    for (const auto& a : shown) ids.push_back(a.id);
    return ids;
}

HeadlessAlerts& Alerts() {
    static HeadlessAlerts instance;
    return instance;
}

}  // namespace platform::headless
