// XYZ coordinate files: the reader TLeggiXYZ (points, polyline blocks as
// fixed lines, the merge into the current model) and the Import command.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/pascal_string.h"
#include "terrain/survey_tables.h"

// A field of the plain form [-]digits[.digits] (at most 40 characters) and
// below 1e30 in size: its value, exactly as strtofp gives it, without the
// parser's general path. False for any other text (strtofp then decides).
bool ParsePlainDecimal(const char* s, size_t n, double& value);

// First point among 1..last whose x and y both differ from (x, y) by less
// than vic (plain scan); 0 when none.
int32_t CercaPuntoVicino(double x, double y, int32_t last);

// The same answer from a grid over the points 1..last, kept in step with the
// table as points are appended (points already indexed must not move).
class NearPointIndex {
public:
    int32_t Find(double x, double y, int32_t last);
    void Clear();

private:
    struct Slot {
        int64_t cx, cy;
        int32_t head = 0, tail = 0;  // 0: empty slot
    };
    static int64_t Cell(double v);
    size_t SlotOf(int64_t cx, int64_t cy) const;
    void Add(int32_t n);
    void Grow();
    // Open addressing over the occupied cells; each cell lists its points in
    // ascending order through next_.
    std::vector<Slot> slots_;
    std::vector<int32_t> next_;
    size_t used_ = 0;
    int32_t indexed_ = 0;
};

// First point among 1..numpunti named name (case ignored, diacritical marks
// respected); n its number, 0 when none.
bool Rif_Punto(const PStr15& name, int32_t& n);

// The key two names share exactly when Rif_Punto takes them as equal.
std::string PointNameKey(const PString& name);

// The same answer from a hash of the names of points 1..numpunti, kept in
// step as points are appended (names already indexed must not change).
class PointNameIndex {
public:
    bool Find(const PStr15& name, int32_t& n);
    void Clear();

private:
    std::unordered_map<std::string, int32_t> first_;
    int32_t indexed_ = 0;
};

// Which code answers the merge search and the name lookup: the indexes, or
// the plain scans that serve the tests as the oracle.
enum class XyzSearchPath { kIndexed, kPlainRule };
extern XyzSearchPath gXyzSearchPath;

// Reads the XYZ file open as RefNum, from its current position, with the
// layout of TipoForm, DatoP and ImpSupCorrente, into the survey tables. The
// caller opens and closes the file. Text is taken as UTF-8 (bytes that are
// not valid UTF-8 as Latin-1) and stored as Mac Roman.
class TLeggiXYZ {
public:
    virtual ~TLeggiXYZ() = default;
    virtual void LEGGI();
    // Nothing for a positive status; otherwise ALRT 3008 (1 continues, 2 stops).
    virtual void ContrErr(short status);
    // The next line that is not a comment; counts every line read.
    virtual void LeggiRiga(PStr255& line);
    // The rest of a polyline block after its "POLY" line.
    virtual void LeggiPoly(PStr255& line);
    // The next line that is not a polyline block, reading the blocks met.
    virtual void LeggiRigaPoly(PStr255& line);

    int32_t lineCount = 0;     // lines read, comments included (the alert's line number)
    int16_t columnCount = 0;   // columns in use (kind not 6)
    int16_t separatorPos = 0;
    int16_t fieldIndex = 0;
    int16_t status = 1;        // of the last number conversion
    PStr255 separator;
    PStr255 fields[4];         // the fields of the current line (layout 13)
    uint8_t blockMet = 0;
    uint8_t pointPlaced = 0;
    uint8_t namesColumn = 0;
    uint8_t stop = 0;
    uint8_t endOfFile = 0;
    uint8_t lineTooLong = 0;   // the last line passed 255 characters (its surplus dropped)

protected:
    // Reads one point of layout 11 or 13; false when this pass read none.
    bool ReadPoint11(puntotNew& p, float& z);
    bool ReadPoint13(puntotNew& p, float& z);
    // Converts text by kind into p; false when the user was asked and the
    // point is to be dropped (or reading stops).
    bool ConvertField(int16_t kind, PStr255& text, puntotNew& p, float& z);
    void MergeStep(float z);
    bool ResolveReference(PStr255& line, int32_t& n);
    void ShowCounts(bool force);
    // True when only line ends (or nothing) are left in the file.
    bool OnlyLineEndsLeft();
    bool FillBuffer();

    std::vector<unsigned char> buffer_;
    size_t bufferPos_ = 0;
    size_t bufferEnd_ = 0;
    bool readFailed_ = false;
    bool previousCR_ = false;
    bool atStart_ = true;
    uint32_t lastStatusTick_ = 0;
    std::string raw_;
    NearPointIndex nearIndex_;
    PointNameIndex nameIndex_;
};

// Imports the text file at path with reader (an import command after its open
// dialog), status text STR# 129 item statusItem: opens the plan window when
// closed, takes an undo snapshot, reads, enables the document commands and
// invalidates the windows. When the file cannot be opened only the
// file-error alert is shown and nothing changes. False in that case.
bool ImportTextFile(const std::string& path, TLeggiXYZ& reader, int16_t statusItem);
// The import's plan window: opened when closed (tool column, palette), the
// roto-translation centre put at the centre of its sheet.
void OpenPlanForImport();
// After an import: the data window stale, the document commands enabled,
// every window invalidated.
void EnableAfterImport();
// The steps of every import around read, which reads the file open as
// RefNum; statusItem names the status text (STR# 129).
bool RunImport(const std::string& path, int16_t statusItem, const std::function<void()>& read);
// ImportTextFile with the XYZ reader.
bool ImportXYZFile(const std::string& path);
// The open dialog of the text imports (title STR# 129 item titleItem, type
// list 302); false when cancelled or without a dialog service.
bool AskImportFile(int16_t titleItem, std::string& path);
// The XYZ item of the Import menu: asks for the file, then ImportXYZFile.
void LeggiXYZ();
