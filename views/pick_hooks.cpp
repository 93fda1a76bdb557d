/*
 * Logs each call by name in ViewServiceCalls through Note and does nothing else; the functions
 * that return a value report no hit, as false or, for AttaccaModelli, as -1.
 */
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
int16_t AttaccaModelli(const puntotBase&) { return Note("AttaccaModelli"), -1; }
void FaiTrasformaModello(int16_t) { Note("FaiTrasformaModello"); }
void PremutoMouseSu3D(Point) { Note("PremutoMouseSu3D"); }
