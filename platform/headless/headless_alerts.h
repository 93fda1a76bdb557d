// Headless alerts: every alert shown is recorded, and the item hit comes from
// a script (item 1 when the script is empty).
#pragma once

#include <deque>
#include <vector>

#include "platform/alerts.h"

namespace platform::headless {

struct ShownAlert {
    int16_t id;
    AlertKind kind;
    std::string text;               // expanded, UTF-8
    std::array<std::string, 4> params;  // UTF-8
};

class HeadlessAlerts : public AlertService {
public:
    int16_t RunAlert(const AlertResource& alert, const std::string& text,
                     const std::array<std::string, 4>& params) override;

    std::vector<ShownAlert> shown;
    std::deque<int16_t> answers;  // items to return, in order

    void Reset() {
        shown.clear();
        answers.clear();
    }
    // The numbers of the alerts shown, in order.
    std::vector<int16_t> Ids() const;
};

HeadlessAlerts& Alerts();

}  // namespace platform::headless
