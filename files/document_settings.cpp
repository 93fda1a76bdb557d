#include "files/document_settings.h"

#include "foundation/number_format.h"
#include "params/general_settings.h"
#include "params/surface_settings.h"
#include "view3d/view3d_records.h"

namespace {

int16_t gNumCurve[2] = {0, 0};

DocParams MakeHeld() {
    DocParams p{};
    for (DocViewState& v : p.vista) {
        v.scaladis = 1000;
        v.scalavid = 1;
    }
    p.unita[0] = p.unita[1] = p.unita[2] = p.unita[3] = DocUnit{1.0, 0, 2};
    p.fattoreFoglio = 1.0;
    return p;
}

}  // namespace

DocParams& HeldDocSettings() {
    static DocParams held = MakeHeld();
    return held;
}

int16_t* DocNumCurve() { return gNumCurve; }

DocParams CurrentDocParams() {
    DocParams p = HeldDocSettings();
    p.gradcorrente = gradcorrente;
    p.orientcorrente = orientcorrente;
    p.Equidist = Equidist;
    p.Intorno = Intorno;
    p.ZrifGlob = ZrifGlob;
    p.NumIsoPrinc = NumIsoPrinc;
    p.BezierPreciso = BezierPreciso;
    p.coeffBezier = coeffBezier;
    for (int i = 0; i < 6; ++i) p.Pendtria[i] = Pendtria[i];
    p.OKPendenze = OKPendenze;
    p.OKPendTratteggio = OKPendTratteggio;
    p.OKSpigPend = OKSpigPend;
    p.OKTestiPend = OKTestiPend;
    p.RetiniPend = RetiniPend;
    for (int s = 0; s < 2; ++s) {
        p.ColoreSup[s] = ColoreSup[s];
        for (int c = 0; c < 7; ++c) p.ColoreSupPend[s][c] = ColoreSupPend[s][c];
    }
    p.records3D = Current3DRecords();
    p.hasSectionLine = false;
    return p;
}

void ApplyDocParams(const DocParams& p) {
    HeldDocSettings() = p;
    HeldDocSettings().hasSectionLine = false;
    gradcorrente = p.gradcorrente;
    orientcorrente = p.orientcorrente;
    Equidist = p.Equidist;
    Intorno = p.Intorno;
    ZrifGlob = p.ZrifGlob;
    NumIsoPrinc = p.NumIsoPrinc;
    BezierPreciso = p.BezierPreciso;
    coeffBezier = p.coeffBezier;
    for (int i = 0; i < 6; ++i) Pendtria[i] = p.Pendtria[i];
    OKPendenze = p.OKPendenze;
    OKPendTratteggio = p.OKPendTratteggio;
    OKSpigPend = p.OKSpigPend;
    OKTestiPend = p.OKTestiPend;
    RetiniPend = p.RetiniPend;
    for (int s = 0; s < 2; ++s) {
        ColoreSup[s] = p.ColoreSup[s];
        for (int c = 0; c < 7; ++c) ColoreSupPend[s][c] = p.ColoreSupPend[s][c];
    }
    SetCurrent3DRecords(p.records3D);
}
