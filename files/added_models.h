// The added 3D models as the document keeps them: placement, box and the
// reference to the model file (opaque bytes), up to 15 models.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/endian_convert.h"

struct AddModelT {
    TQ3BoundingBox bounds;    // its empty flag stored in little-endian order
    TQ3Vector3D translation;  // metres, scene axes
    TQ3Vector3D rotation;     // radians about x, y, z
    TQ3Vector3D scale;
    std::vector<unsigned char> alias;  // reference to the model file
};

constexpr int kMaxAddModels = 15;

extern AddModelT AddModel[kMaxAddModels];
extern int16_t NumAddModel;
extern uint8_t AddModelsLoaded;  // the model files of the table have been opened

// Writes the models section on the open document.
void SalvaAddModels();
// Reads a models section into models; a count outside 0..15 is a damaged
// document; an alias that cannot be held is skipped (ALRT 130), the model
// keeping no reference.
void LeggiAddModels(std::vector<AddModelT>& models);
// Makes models the table; AddModelsLoaded is cleared when there are any.
void SetAddModels(std::vector<AddModelT>&& models);
void ClearAddModels();
