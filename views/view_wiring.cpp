/*
 * Stores the views' own routines in the slots of InstalledViewParts and in RuotaPict, so calls
 * through them land here.
 */
#include "views/view_wiring.h"

#include "terrain/view_services.h"
#include "views/break_lines.h"
#include "views/picture_rotation.h"
#include "views/polygon_tools.h"
#include "views/triangle_drawing.h"

void InstallViewServices() {
    ViewParts& parts = InstalledViewParts();
    parts.OrdinaTria = views::OrdinaTria;
    parts.DisArea = views::DisArea;
    parts.CancFissa = views::CancFissa;
    RuotaPict = RuotaPictImmagine;
}
