// The platform's colour picker.
#pragma once

#include "foundation/pascal_string.h"
#include "platform/qd_types.h"

namespace platform {

class ColorPickerService {
public:
    virtual ~ColorPickerService() = default;
    // True with the chosen colour in out; false when cancelled (out untouched).
    virtual bool PickColor(const PString& prompt, const RGBColor& start, RGBColor& out) = 0;
};

ColorPickerService& ColorPicker();
void SetColorPickerService(ColorPickerService* service);  // null: the headless one

inline bool GetColor(const PString& prompt, const RGBColor& start, RGBColor& out) {
    return ColorPicker().PickColor(prompt, start, out);
}

}  // namespace platform
