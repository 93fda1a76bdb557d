// The renderer menu (menu 43): one item per renderer class of the scene
// layer, the current one checked; a choice makes a new renderer of that
// class and rebuilds the 3D window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/menu_items.h"  // kRendererMenu

// At start-up: fills the menu when the engine is usable; 0 otherwise.
int16_t RenderersMenu(int16_t menu);
// Appends the class names (a name over 255 characters is skipped) and checks
// the interactive renderer's item.
int16_t AppendRenderersToMenu(int16_t menu);
// Item was chosen.
void SetRenderer(int16_t item, int16_t menu);
// Menu 5 item 20: the current renderer's settings dialog (none has one).
void LightWorkSetting();
// The texts of the items appended so far.
const std::vector<std::string>& RendererMenuItems();
void ResetRendererMenu();  // tests
