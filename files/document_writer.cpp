/*
 * Writes the survey to the open file in one forward pass. The order of the calls is itself the
 * format: counts come before the records they measure, and moving one call would shift what a
 * reader finds after it.
 */
#include "files/document_writer.h"

#include "files/block_io.h"
#include "files/document_records.h"
#include "files/document_settings.h"
#include "files/parameter_block.h"
#include "foundation/field_codec.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/survey_tables.h"
#include "files/added_models.h"
#include "files/texture.h"
#include "files/view3d_records.h"
#include "terrain/graphic_elements.h"

namespace {

void WriteElements() {
    scrivii(static_cast<int16_t>(IndElemGraf));
    unsigned char rec[kElemBytes];
    for (int32_t i = 0; i < IndElemGraf && !uscita; ++i) {
        const ElemGrafT& e = *ArrElemGraf[i];
        EncodeElement(e, rec);
        WriteBlock(rec, kElemBytes);
        if (e.tipo != kElemPict) continue;
        const std::vector<unsigned char>* pict = PictureBytes(e.pict.pict);
        const int32_t n = pict ? static_cast<int32_t>(pict->size()) : 0;
        // Written as 0 when there are no bytes, so a picture record is followed by a length in
        // either case.
        scrivilong(n);
        if (n > 0) WriteBlock(pict->data(), n);
    }
}

}  // namespace

void scrividati() {
    DrawOperazCorr();
    scrivii(kDocumentVersion);
    ScriviPar(CurrentDocParams());
    scrivilong(numsegm);
    scrivilong(segmfissi);
    scrivilong(numpunti);
    scrivii(NumCurve[0]);
    scrivii(NumCurve[1]);

    // Edges and triangles are numbered from 0, points and section vertices from 1, hence the i + 1
    // in their calls.
    WriteRecords(numsegm, 16, [](int64_t i, unsigned char* out) { EncodeEdge(Segm[i], out); });
    WriteRecords(numpunti, 54, [](int64_t i, unsigned char* out) { EncodePoint(*punto[i + 1], out); });

    // The counts of all sections come first, then the vertices; an empty section puts 0 here.
    for (int s = 0; s < kMaxSezioni; ++s) scrivii(NumVerticiSez(Puntosez[s]));
    for (int s = 0; s < kMaxSezioni; ++s) {
        SezioneT& sez = Puntosez[s];
        WriteRecords(NumVerticiSez(sez), kSectionVertexBytes,
                     [&sez](int64_t i, unsigned char* out) { EncodeSectionVertex(sez[i + 1], out); });
    }

    scrivilong(NumTriangoli);
    WriteRecords(NumTriangoli, 52, [](int64_t i, unsigned char* out) { EncodeTriangle(Triangolo[i], out); });

    WriteElements();

    for (int s = 0; s < 2; ++s) {
        // Repeats the count already written near the top, now directly before its labels.
        scrivii(NumCurve[s]);
        WriteRecords(NumCurve[s], kLabelBytes,
                     [s](int64_t i, unsigned char* out) { EncodeLabel(ScrittaIso[s][i], out); });
    }

    SalvaAddModels();
    SalvaTexture();
    scrivib(arrotondaSup);
}
