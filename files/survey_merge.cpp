#include "files/survey_merge.h"

#include <charconv>
#include <string>
#include <vector>

#include "files/document_reader.h"
#include "files/file_commands.h"
#include "files/file_menu_items.h"
#include "files/files_resources.h"
#include "files/xyz_export.h"
#include "files/xyz_import.h"
#include "foundation/field_codec.h"
#include "foundation/file_errors.h"
#include "foundation/foundation_resources.h"
#include "params/drawing_settings.h"
#include "params/units.h"
#include "params/xyz_format.h"
#include "platform/alerts.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "platform/system.h"
#include "terrain/shell_services.h"
#include "terrain/contours.h"
#include "terrain/survey_tables.h"
#include "terrain/triangulation.h"
#include "terrain/undo.h"

namespace {

// What the merge changes on its way and puts back at the end.
struct MergeSettings {
    int16_t datoP[4];
    uint8_t impSup, espDivid, okIso, vediSup[2];
    int16_t refNum, item;
    std::string fss;
    UnitaMisuraT units;

    MergeSettings()
        : datoP{DatoP[0], DatoP[1], DatoP[2], DatoP[3]}, impSup(ImpSupCorrente), espDivid(EspDivid),
          okIso(okisoipse), vediSup{VediSup[0], VediSup[1]}, refNum(RefNum), item(theitem), fss(myFSS),
          units(UnitaMCorrente) {}
    void Restore() const {
        for (int c = 0; c < 4; ++c) DatoP[c] = datoP[c];
        ImpSupCorrente = impSup;
        EspDivid = espDivid;
        okisoipse = okIso;
        VediSup[0] = vediSup[0];
        VediSup[1] = vediSup[1];
        RefNum = refNum;
        theitem = item;
        myFSS = fss;
        UnitaMCorrente = units;
    }
};

// The document's names, put back when the merge fails.
struct DocumentNames {
    PStr255 nomed = ::nomed, nomelavoro = ::nomelavoro;
    std::string shown = documentName, xyz = filexyz, sketra = filesketra, rib = fileRIB;
    void Restore() const {
        ::nomed = nomed;
        ::nomelavoro = nomelavoro;
        documentName = shown;
        filexyz = xyz;
        filesketra = sketra;
        fileRIB = rib;
        SetWTitleText(kPlanWindow, documentName);
    }
};

// The state every temporary file is written and read in, whatever the
// documents hold: metres, surface 1 alone shown, no contours drawn, every
// point written, X, Y, Z and column 4 as given.
void MergeState(int16_t column4) {
    UnitaMCorrente.lunghezza.fattore = 1;
    UnitaMCorrente.quota.fattore = 1;
    VediSup[0] = 1;
    VediSup[1] = 0;
    okisoipse = 0;
    theitem = kItemFileMerge;
    DatoP[0] = kColX;
    DatoP[1] = kColY;
    DatoP[2] = kColZ;
    DatoP[3] = column4;
    ImpSupCorrente = 1;
    EspDivid = 1;
}

bool WriteTemp(const std::string& path) {
    uscita = 0;
    MergeState(kColNumero);
    return WriteXyzFile(path, XyzNumbers::kMetresFull);
}

// Imports the temporary XYZ file into the survey in memory (merge mode,
// names in column 4).
bool ImportTemp(const std::string& path) {
    uscita = 0;
    MergeState(kColNome);
    int16_t ref = 0;
    ioerr2(platform::FSOpenFile(path, platform::FileMode::Read, ref));
    if (uscita) return false;
    RefNum = ref;
    {
        TLeggiXYZ reader;
        reader.LEGGI();
    }
    const bool ok = !uscita;
    platform::FSCloseFile(ref);
    return ok;
}

bool ReadDocument(const std::string& path) {
    uscita = 0;
    if (!ReadDocumentFrom(path)) return false;
    if (RicalcTria) ControTria();  // a document older than version 8 holds no triangles
    return true;
}

std::vector<PStr15> Names() {
    std::vector<PStr15> names(size_t(numpunti) + 1);
    for (int32_t n = 1; n <= numpunti; ++n) names[size_t(n)] = punto[n]->nome;
    return names;
}

// The number a temporary file gave a point as its name; 0 when none.
int32_t NumberName(const PStr15& name) {
    int32_t k = 0;
    const char* s = name.Chars();
    const auto r = std::from_chars(s, s + name.Lengthp(), k);
    return r.ec == std::errc() && r.ptr == s + name.Lengthp() ? k : 0;
}

// The names after the last import: the current survey's own points keep
// theirs (an unnamed one takes the second survey's); the points added take
// the second survey's name of the point they came from.
void GiveNamesBack(const std::vector<PStr15>& namesA, const std::vector<PStr15>& namesB) {
    const int32_t countA = int32_t(namesA.size()) - 1;
    for (int32_t n = 1; n <= numpunti; ++n) {
        const int32_t k = NumberName(punto[n]->nome);
        PStr15 nameB;
        nameB = "";
        if (k >= 1 && k < int32_t(namesB.size())) nameB = namesB[size_t(k)];
        punto[n]->nome = n <= countA && namesA[size_t(n)].Lengthp() > 0 ? namesA[size_t(n)] : nameB;
    }
}

}  // namespace

void CancellaRiferimenti() {
    for (int32_t n = 1; n <= numpunti; ++n) punto[n]->nome = "";
}

void SovrapponiRilievo() {
    const MergeSettings settings;
    const DocumentNames names;
    okisoipse = 0;
    uscita = 0;
    ImpSupCorrente = 1;
    std::string second;
    if (AskForDocument(second)) {
        const PStr255 status = StrOperCorr;
        StrOperCorr = platform::GetIndString(kStrTexts, kStrMergingSurvey);
        DrawOperazCorr();
        platform::System().SetCursor(platform::kClockCursor);
        SetUndo(1);
        const std::string folder = platform::MakePrivateTempFolder();
        const std::string provv = folder + "/provv.xyz", provv2 = folder + "/provv2.xyz",
                          copy = folder + "/kelvoc.tmp";
        // The current document as it is, before any setting is changed.
        uscita = 0;
        bool copied = !folder.empty() && WriteDocumentTo(copy);
        bool ok = copied && WriteTemp(provv);
        std::vector<PStr15> namesA, namesB;
        bool touched = false;  // the survey in memory is no longer the current one
        if (ok) {
            touched = true;
            ok = ReadDocument(second);
        }
        if (ok) {
            namesB = Names();
            ok = WriteTemp(provv2);
        }
        if (ok) {
            CancellaRiferimenti();
            ok = ImportTemp(provv) && WriteTemp(provv);
        }
        if (ok) ok = ReadDocument(copy);
        if (ok) {
            namesA = Names();
            CancellaRiferimenti();
            ok = ImportTemp(provv2);
        }
        if (ok) {
            CancellaRiferimenti();
            ok = ImportTemp(provv);
        }
        if (ok) {
            GiveNamesBack(namesA, namesB);
            NameDocument("");
        } else if (touched) {
            // The survey is read back from its copy, named as it was.
            const bool back = copied && ReadDocument(copy);
            names.Restore();
            if (back) platform::StopAlert(kAlertMergeFailed);
        }
        aggdati = 1;
        platform::RemoveFolder(folder);
        platform::System().SetCursor(platform::kArrowCursor);
        StrOperCorr = status;
        DrawOperazCorr();
    }
    settings.Restore();
    // Shown contours are traced again (over the merged model); none are made
    // where none were traced before.
    if (okisoipse && (NumCurve[0] > 0 || NumCurve[1] > 0)) isoipse();
    invalfinestre();
}
