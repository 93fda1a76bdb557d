#include "views/pick_hooks.h"

#include "terrain/view_services.h"

namespace {
void Note(const char* name) { ViewServiceCalls().push_back(name); }
}  // namespace

CameraPickServices& CameraPicks() {
    static CameraPickServices s;
    return s;
}

bool AttaccaCamera(const puntotBase& p) {
    return CameraPicks().attaccaCamera ? CameraPicks().attaccaCamera(p) : (Note("AttaccaCamera"), false);
}
bool AttaccaYon(const puntotBase& p) {
    return CameraPicks().attaccaYon ? CameraPicks().attaccaYon(p) : (Note("AttaccaYon"), false);
}
bool AttaccaMax(const puntotBase& p) {
    return CameraPicks().attaccaMax ? CameraPicks().attaccaMax(p) : (Note("AttaccaMax"), false);
}
void paramCamera() { CameraPicks().paramCamera ? CameraPicks().paramCamera() : Note("paramCamera"); }
void MoveTexture() { CameraPicks().moveTexture ? CameraPicks().moveTexture() : Note("MoveTexture"); }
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
void PremutoMouseSu3D(Point where) {
    CameraPicks().premutoMouseSu3D ? CameraPicks().premutoMouseSu3D(where) : Note("PremutoMouseSu3D");
}
