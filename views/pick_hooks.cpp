#include "views/pick_hooks.h"

#include "terrain/view_services.h"

namespace {
void Note(const char* name) { ViewServiceCalls().push_back(name); }
}  // namespace

bool AttaccaCamera(const puntotBase&) { return Note("AttaccaCamera"), false; }
bool AttaccaYon(const puntotBase&) { return Note("AttaccaYon"), false; }
bool AttaccaMax(const puntotBase&) { return Note("AttaccaMax"), false; }
void paramCamera() { Note("paramCamera"); }
void MoveTexture() { Note("MoveTexture"); }
ModelPlanHooks& ModelHooks() {
    static ModelPlanHooks h;
    return h;
}
int16_t AttaccaModelli(const puntotBase& P) {
    if (ModelHooks().pick) return ModelHooks().pick(P);
    return Note("AttaccaModelli"), -1;
}
void FaiTrasformaModello(int16_t model) {
    if (ModelHooks().placement) return ModelHooks().placement(model);
    Note("FaiTrasformaModello");
}
void DisegnaIngombroModello() {
    if (ModelHooks().drawFootprints) ModelHooks().drawFootprints();
}
void PremutoMouseSu3D(Point) { Note("PremutoMouseSu3D"); }
