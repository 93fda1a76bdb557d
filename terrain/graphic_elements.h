// Graphic elements: the free texts and pictures placed on the plan, in one
// table of 106-byte records (the document's layout). A picture element keeps
// a picture handle number in its record; the bytes live in the picture store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bitmap.h"
#include "platform/drawing.h"
#include "terrain/survey_tables.h"  // MaxElementiGraf

#pragma pack(push, 2)

// Free text (kind 9), from offset 14 of the element.
struct ElemTestoT {
    int16_t larghezza;        // measured width, points
    int16_t altezza;          // height, the size in points
    double x;                 // sheet centimetres from xfoglio, along the first axis
    double y;                 // sheet centimetres from yfoglio, along the second axis
    unsigned char testo[41];  // length byte and up to 40 characters
    uint8_t riserva75;
    uint8_t stile;            // face bits: 1 bold, 2 italic, 4 underline, 8 outline, 16 shadow
    uint8_t riserva77;
    int16_t font;
    int16_t size;             // points of the printed sheet
    int16_t colore;           // 1-based index into the colour table
    int16_t riserva84;
    uint8_t riserva86[20];
};

// Picture (kind 10), from offset 14 of the element.
struct ElemPictT {
    int16_t zero;
    unsigned char creatore[14];  // "Kelvo C" and seven zero bytes
    int16_t uno[2];              // 1, 1
    double x;                    // bottom-left corner, world metres
    double y;
    uint32_t pict;               // picture handle number (0 none); meaningless in a file
    double larghezza;            // extent along the screen's horizontal, world metres
    double altezza;              // extent along the screen's vertical, world metres
    uint8_t riserva70[36];
};

struct ElemGrafT {
    uint8_t nascosto;  // a free text is not drawn while set
    uint8_t riserva1;
    int16_t riserva2;
    int16_t riserva4;
    int16_t campo6;
    uint8_t campo8;
    uint8_t campo9;
    int16_t campo10;
    uint8_t tipo;  // kElemTesto, kElemPict; other kinds carry the header only
    uint8_t riserva13;
    union {
        ElemTestoT testo;
        ElemPictT pict;
        uint8_t corpo[92];
    };
};

#pragma pack(pop)

static_assert(sizeof(ElemTestoT) == 92 && sizeof(ElemPictT) == 92);
static_assert(sizeof(ElemGrafT) == 106);
static_assert(offsetof(ElemGrafT, testo) + offsetof(ElemTestoT, colore) == 82);
static_assert(offsetof(ElemGrafT, pict) + offsetof(ElemPictT, pict) == 50);

constexpr uint8_t kElemTesto = 9;
constexpr uint8_t kElemPict = 10;
constexpr int32_t kMaxElementiGrafLimite = 30000;

// Element i (1..IndElemGraf) is *ArrElemGraf[i - 1].
extern ElemGrafT** ArrElemGraf;
extern int32_t IndElemGraf;

// Allocates the table once (at most 30,000 elements); false when memory
// could not be had. Also used by tests to resize.
bool AllocateGraphicElements(int32_t capacity);
void FreeGraphicElements();
// Removes every element and releases their pictures (a new or closed document).
void ClearGraphicElements();

// The style of new texts: font number, face and size (gTxStyle), the size
// chosen in the Size menu, and the items of the Font and Size menus that
// carry the check mark.
extern int16_t gFontID;
extern platform::TextState gTxStyle;
extern int32_t gFontSize;
extern int16_t TheOldFontIt, TheOldDimFIt;

// Appends an element (beep 30 when the table is full). Texts: x, y in sheet
// centimetres, the text cut to 40 characters and measured at the current
// style; pictures: the world corner and extent, the handle already put into
// the next free slot by the caller.
void Memorizza(uint8_t kind, double x, double y, double width, double height, int16_t colour,
               const unsigned char* text);

// The width field of a free text measured at its face, font and size, and
// its height set to the size.
void MeasureText(ElemGrafT& e);

// Picture store: the picture data of picture elements, by handle number.
uint32_t NewPictureHandle(std::vector<unsigned char> bytes);
const std::vector<unsigned char>* PictureBytes(uint32_t handle);
void DisposePictureHandle(uint32_t handle);
// The decoded pixels of a picture, decoded once and kept until the handle is
// disposed; null when the picture holds nothing drawable here.
const platform::Bitmap* PictureImage(uint32_t handle);
