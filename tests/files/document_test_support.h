// Shared by the document tests: tables of a small size, a small survey that
// fills every section of a document, files in a private folder.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/block_io.h"
#include "files/document_reader.h"
#include "files/document_settings.h"
#include "files/document_writer.h"
#include "files/file_commands.h"
#include "foundation/field_codec.h"
#include "params/drawing_settings.h"
#include "platform/files.h"
#include "platform/headless/headless_alerts.h"
#include "platform/headless/headless_file_dialogs.h"
#include "terrain/shell_services.h"
#include "terrain/survey_tables.h"
#include "files/added_models.h"
#include "files/texture.h"
#include "files/view3d_records.h"
#include "terrain/graphic_elements.h"
#include "terrain/view_state.h"
#include "tests/support/startup_state.h"

namespace doctest {

// The value of a field of a packed record (no reference to a misaligned field).
template <typename T>
T Val(T v) {
    return v;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<unsigned char> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Truncates, so a short file written over a longer one of the same name keeps no old tail.
inline void WriteBytes(const std::string& path, const std::vector<unsigned char>& b) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Tables of maxPunti points, maxElem graphic elements; an empty untitled
// document; no alert, dialog or shell call recorded.
inline void FreshProgram(int32_t maxPunti = 1000, int32_t maxElem = 50) {
    test_state::ResetToStartUpState({maxPunti, 1000, maxElem});
    ClearDocument();
    NameDocument("");
    // The reader refuses a document whose plan scale is 0, so one written from a fresh program
    // needs a scale set.
    scaladis[0] = 2000;  // a plan sheet of 1:2000
    DeriveSheet(false);
    // Comes last, so shell calls made by the steps above are not counted in a test.
    ShellRecorder().Reset();
}

// Points are numbered from 1, as numpunti is raised before the record is filled. When the table is
// full the point is left out without any sign.
inline void AddPoint(double x, double y, float z1, float z2, const char* name) {
    if (numpunti >= MaxPunti) return;
    puntotNew& p = *punto[++numpunti];
    InitNewPoint(p, x, y, z1, z2);
    p.nome = name;
    p.pad = 0;
}

// A survey with something in every part of the document.
inline void FillSmallSurvey() {
    // Point 3, for example, gets x 500003.125, y 4999994.5, elevations 13.5 and 6.25 and the name
    // S; even numbers have an empty name. The writer test expects these very numbers.
    for (int i = 1; i <= 6; ++i) AddPoint(500000.125 + i, 5000000.5 - 2 * i, 10.5f + i, 9.25f - i, i % 2 ? "S" : "");
    punto[3]->selected = 1;
    punto[3]->colore = 7;
    punto[3]->marker = 2;
    // Reserve and spare fields get values other than 0, so that losing them on the way through a
    // file shows in SurveyImage.
    punto[4]->riserva1 = -5;
    punto[5]->pad = 0x33;
    // Two end points, then the apex on either side: edge 2-3 has apexes 1 and 4. The reader
    // accepts ends from 1 to the number of points, while an apex may be 0 but not negative.
    const SegmentoT edges[] = {{1, 2, 3, 0}, {2, 3, 1, 4}, {3, 4, 2, 5}, {4, 5, 3, 6}, {5, 6, 4, 0}};
    for (const auto& e : edges) Segm[numsegm++] = e;
    segmfissi = 2;
    // Vertices start at index 1. Filling the first and the last of the 20 sections covers both
    // ends of the table.
    NumVerticiSez(Puntosez[0]) = 2;
    Puntosez[0][1] = {500001.0, 5000001.0};
    Puntosez[0][2] = {500009.0, 5000009.5};
    NumVerticiSez(Puntosez[19]) = 1;
    Puntosez[19][1] = {1.5, -2.5};
    for (int t = 0; t < 3; ++t) {
        TriangoloT& tr = Triangolo[NumTriangoli++];
        tr = TriangoloT{};
        tr.v[0] = t + 1;
        tr.v[1] = t + 2;
        tr.v[2] = t + 3;
        tr.xc = 500002.0 + t;
        tr.yc = 5000002.0 - t;
        tr.lavoro = 0.75 * t;
        tr.facing[0] = 1;
        tr.facing[1] = static_cast<uint8_t>(t % 2);
        tr.classe[0] = static_cast<int16_t>(11 * t);
        tr.classe[1] = static_cast<int16_t>(t);
        tr.classe[2] = static_cast<int16_t>(6 - t);
        tr.pend[0] = 0.125f * t;
        tr.pend[1] = 0.5f;
    }
    ElemGrafT& text = *ArrElemGraf[IndElemGraf++];
    // Clears the whole record first, so fields not set below are 0 and compare equal after a round
    // trip.
    text = ElemGrafT{};
    text.tipo = kElemTesto;
    text.riserva1 = 9;
    text.testo.larghezza = 44;
    text.testo.altezza = 12;
    text.testo.x = 3.25;
    text.testo.y = -1.5;
    // Length first, then the characters with no terminator; the reader refuses a length of 41.
    text.testo.testo[0] = 4;
    std::memcpy(text.testo.testo + 1, "Nord", 4);
    text.testo.stile = 1;
    text.testo.font = 3;
    text.testo.size = 12;
    text.testo.colore = 6;
    ElemGrafT& pict = *ArrElemGraf[IndElemGraf++];
    pict = ElemGrafT{};
    pict.tipo = kElemPict;
    std::memcpy(pict.pict.creatore, "Kelvo C", 7);
    pict.pict.uno[0] = pict.pict.uno[1] = 1;
    pict.pict.x = 500003.0;
    pict.pict.y = 5000004.0;
    pict.pict.larghezza = 20.0;
    pict.pict.altezza = 7.5;  // differs from the width
    // The length of 9, like the 3 bytes of the alias and the 5 of the texture below, is built into
    // the offsets and byte limits of the reader tests.
    pict.pict.pict = NewPictureHandle({1, 2, 3, 4, 5, 6, 7, 8, 9});
    NumCurve[0] = 2;
    NumCurve[1] = 1;
    ScrittaIso[0][0].testo = "105";
    ScrittaIso[0][0].dx = 1.5f;
    ScrittaIso[0][0].dy = -2.0f;
    ScrittaIso[0][1].testo = "";
    ScrittaIso[1][0].testo = "95";
    ScrittaIso[1][0].dx = 0.25f;
    std::vector<AddModelT> models(1);
    models[0].bounds.min.x = -1;
    models[0].bounds.max.z = 4;
    models[0].bounds.isEmpty = 1;
    models[0].scale = {1, 1, 1};
    models[0].alias = {'a', 'b', 'c'};
    SetAddModels(std::move(models));
    TextureSection t;
    t.scale = 0.25f;
    t.offsetX = 3;
    t.hasPicture = true;
    t.picture = {9, 8, 7, 6, 5};
    SetTexture(std::move(t));
    arrotondaSup = 1;
}

// Writes the survey as a document into path; false after a file error.
inline bool WriteDocumentFile(const std::string& path) {
    // uscita is the error flag checked after scrividati, and RefNum carries the open file to it;
    // both are globals. A flag left over from earlier would count as a failure, so it is cleared
    // first.
    uscita = 0;
    int16_t ref = 0;
    if (platform::FSOpenFile(path, platform::FileMode::Replace, ref)) return false;
    RefNum = ref;
    scrividati();
    if (uscita) {
        platform::FSDiscardFile(ref);
        return false;
    }
    return platform::FSCloseFile(ref) == 0;
}

// Reads the document at path with registra; false when uscita came back set.
inline bool ReadDocumentFile(const std::string& path) {
    uscita = 0;
    int16_t ref = 0;
    if (platform::FSOpenFile(path, platform::FileMode::Read, ref)) return false;
    RefNum = ref;
    registra();
    platform::FSCloseFile(ref);
    return !uscita;
}

template <typename T>
void Append(std::vector<unsigned char>& out, const T& v) {
    // Copies the bytes of v as they lie in memory, so T must be trivially copyable and two results
    // compare only within one build.
    const auto* p = reinterpret_cast<const unsigned char*>(&v);
    out.insert(out.end(), p, p + sizeof(T));
}

// Every table of the document as bytes (picture handles replaced by the
// picture's bytes), for comparing two surveys.
inline std::vector<unsigned char> SurveyImage() {
    std::vector<unsigned char> out;
    Append(out, numpunti);
    Append(out, numsegm);
    Append(out, segmfissi);
    Append(out, NumTriangoli);
    for (int32_t i = 1; i <= numpunti; ++i) Append(out, *punto[i]);
    for (int32_t i = 0; i < numsegm; ++i) Append(out, Segm[i]);
    for (int32_t i = 0; i < NumTriangoli; ++i) Append(out, Triangolo[i]);
    // The inner loop starts at slot 0, so an empty section still adds one slot.
    for (int s = 0; s < kMaxSezioni; ++s)
        for (int v = 0; v <= NumVerticiSez(Puntosez[s]); ++v) Append(out, Puntosez[s][v]);
    Append(out, IndElemGraf);
    for (int32_t i = 0; i < IndElemGraf; ++i) {
        // Works on a copy: the handle is set to 0 because the same picture can get another handle
        // when it is loaded again, and the table must keep its own.
        ElemGrafT e = *ArrElemGraf[i];
        if (e.tipo == kElemPict) {
            const auto* b = PictureBytes(e.pict.pict);
            e.pict.pict = 0;
            if (b) out.insert(out.end(), b->begin(), b->end());
        }
        Append(out, e);
    }
    for (int s = 0; s < 2; ++s) {
        Append(out, NumCurve[s]);
        for (int k = 0; k < NumCurve[s]; ++k) Append(out, ScrittaIso[s][k]);
    }
    Append(out, NumAddModel);
    Append(out, AddModelsLoaded);
    for (int m = 0; m < NumAddModel; ++m) {
        // Taken field by field because alias is a vector: its raw bytes would hold pointers, not
        // the contents.
        const AddModelT& a = AddModel[m];
        Append(out, a.bounds);
        Append(out, a.translation);
        Append(out, a.rotation);
        Append(out, a.scale);
        out.insert(out.end(), a.alias.begin(), a.alias.end());
    }
    Append(out, OKTexture);
    Append(out, textureScale);
    Append(out, offsetX);
    Append(out, offsetY);
    out.insert(out.end(), thePicture.begin(), thePicture.end());
    Append(out, arrotondaSup);
    return out;
}

// True when the survey holds nothing of a document.
inline bool SurveyIsEmpty() {
    // Looks at counts and flags and not at the records behind them, so text left in a label goes
    // unnoticed here.
    bool sections = true;
    for (int s = 0; s < kMaxSezioni; ++s) sections = sections && NumVerticiSez(Puntosez[s]) == 0;
    return numpunti == 0 && numsegm == 0 && segmfissi == 0 && NumTriangoli == 0 && sections &&
           IndElemGraf == 0 && NumCurve[0] == 0 && NumCurve[1] == 0 && NumAddModel == 0 &&
           !OKTexture && arrotondaSup == 0;
}

// A private folder for the files of one test.
class TempFolder {
public:
    // The folder lives as long as this object, so the files of a fixture are gone once its test
    // ends.
    TempFolder() : path_(platform::MakePrivateTempFolder()) {}
    ~TempFolder() { platform::RemoveFolder(path_); }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

}  // namespace doctest
