/*
 * Translates survey records between the structs held in memory and the big-endian bytes of the
 * document. The size functions give the length of a record for a version, and the decoders choose
 * their layout from the same version number, so sizes and offsets have to change together.
 * Encoding has a single layout, the newest, while decoding also accepts older ones and fills in
 * what they lack. Callers supply buffers of at least the length that belongs to the version.
 */
#include "files/document_records.h"

#include <cstring>

#include "files/be_bytes.h"

int EdgeBytes(int16_t version) { return version >= 13 ? 16 : 8; }

// The sizes add up from the fields: version 5 has x, y and one elevation (8 + 8 + 4 = 20), version
// 6 adds the 16 bytes of nome (36), version 8 a second elevation and two 16-bit offsets (44),
// version 14 ten more bytes (54).
int PointBytes(int16_t version) {
    if (version >= 14) return 54;
    if (version >= 8) return 44;
    if (version >= 6) return 36;
    if (version == 5) return 20;
    return 24;
}

// Vertex numbers of 16 instead of 32 bits save 3 x 2 = 6 bytes, hence 46 against 52.
int TriangleBytes(int16_t version) { return version >= 13 ? 52 : version >= 8 ? 46 : 0; }

void EncodeEdge(const SegmentoT& s, unsigned char* out) {
    be::PutI32(out, s.a);
    be::PutI32(out + 4, s.b);
    be::PutI32(out + 8, s.sin);
    be::PutI32(out + 12, s.des);
}

// Both branches fill the same four fields, so the caller needs no further test of the version.
void DecodeEdge(int16_t version, const unsigned char* in, SegmentoT& s) {
    if (version >= 13) {
        s.a = be::GetI32(in);
        s.b = be::GetI32(in + 4);
        s.sin = be::GetI32(in + 8);
        s.des = be::GetI32(in + 12);
    } else {
        s.a = be::GetI16(in);
        s.b = be::GetI16(in + 2);
        s.sin = be::GetI16(in + 4);
        s.des = be::GetI16(in + 6);
    }
}

void EncodePoint(const puntotNew& p, unsigned char* out) {
    be::PutF64(out, p.x);
    be::PutF64(out + 8, p.y);
    be::PutF32(out + 16, p.z[0]);
    be::PutF32(out + 20, p.z[1]);
    // nome is copied as raw bytes, without a change of byte order; it takes bytes 24 to 39, and
    // pos follows at 40.
    std::memcpy(out + 24, &p.nome, 16);
    be::PutI16(out + 40, p.pos[0]);
    be::PutI16(out + 42, p.pos[1]);
    out[44] = p.selected;
    out[45] = p.pad;
    be::PutI16(out + 46, p.colore);
    be::PutI16(out + 48, p.marker);
    be::PutI16(out + 50, p.riserva1);
    be::PutI16(out + 52, p.riserva2);
}

// The steps run from the newest additions back to the oldest, and each return stops where the
// version stores the rest itself. Version 10 gets only the attributes from selected to riserva2,
// version 7 also pos and the second elevation, version 5 a cleared nome as well.
void CompletePoint(int16_t version, puntotNew& p) {
    if (version >= 14) return;
    p.selected = 0;
    p.pad = 0;
    p.colore = 1;
    p.marker = 4;
    p.riserva1 = p.riserva2 = 0;
    if (version >= 8) return;
    p.pos[0] = PosDefT[0];
    p.pos[1] = PosDefT[1];
    // Needs z[0] to be decoded already; with one stored elevation both surfaces start out equal.
    p.z[1] = p.z[0];
    if (version <= 5) std::memset(static_cast<void*>(&p.nome), 0, 16);
}

void DecodePoint(int16_t version, const unsigned char* in, puntotNew& p) {
    p.x = be::GetF64(in);
    p.y = be::GetF64(in + 8);
    p.z[0] = be::GetF32(in + 16);
    if (version >= 8) {
        p.z[1] = be::GetF32(in + 20);
        std::memcpy(static_cast<void*>(&p.nome), in + 24, 16);
        p.pos[0] = be::GetI16(in + 40);
        p.pos[1] = be::GetI16(in + 42);
    } else if (version >= 6) {
        // With no second elevation in these versions, nome sits four bytes earlier, at 20 instead
        // of 24.
        std::memcpy(static_cast<void*>(&p.nome), in + 20, 16);
    }
    if (version >= 14) {
        p.selected = in[44];
        p.pad = in[45];
        p.colore = be::GetI16(in + 46);
        p.marker = be::GetI16(in + 48);
        p.riserva1 = be::GetI16(in + 50);
        p.riserva2 = be::GetI16(in + 52);
    }
    CompletePoint(version, p);
}

void EncodeTriangle(const TriangoloT& t, unsigned char* out) {
    for (int i = 0; i < 3; ++i) be::PutI32(out + 4 * i, t.v[i]);
    be::PutF64(out + 12, t.xc);
    be::PutF64(out + 20, t.yc);
    be::PutF64(out + 28, t.lavoro);
    out[36] = t.facing[0];
    out[37] = t.facing[1];
    for (int i = 0; i < 3; ++i) be::PutI16(out + 38 + 2 * i, t.classe[i]);
    be::PutF32(out + 44, t.pend[0]);
    be::PutF32(out + 48, t.pend[1]);
}

void DecodeTriangle(int16_t version, const unsigned char* in, TriangoloT& t) {
    // o is where the fields after the vertex numbers begin; from there on both layouts agree. In
    // version 12 o is 6, so the last float starts at 42 and ends at 46; in version 13 o is 12 and
    // it ends at 52.
    int o = 0;
    if (version >= 13) {
        for (int i = 0; i < 3; ++i) t.v[i] = be::GetI32(in + 4 * i);
        o = 12;
    } else {
        for (int i = 0; i < 3; ++i) t.v[i] = be::GetI16(in + 2 * i);
        o = 6;
    }
    t.xc = be::GetF64(in + o);
    t.yc = be::GetF64(in + o + 8);
    t.lavoro = be::GetF64(in + o + 16);
    t.facing[0] = in[o + 24];
    t.facing[1] = in[o + 25];
    for (int i = 0; i < 3; ++i) t.classe[i] = be::GetI16(in + o + 26 + 2 * i);
    t.pend[0] = be::GetF32(in + o + 32);
    t.pend[1] = be::GetF32(in + o + 36);
}

void EncodeSectionVertex(const PuntoSezT& v, unsigned char* out) {
    be::PutF64(out, v.x);
    be::PutF64(out + 8, v.y);
}

void DecodeSectionVertex(const unsigned char* in, PuntoSezT& v) {
    v.x = be::GetF64(in);
    v.y = be::GetF64(in + 8);
}

void EncodeElement(const ElemGrafT& e, unsigned char* out) {
    // Must come first, because the calls below overwrite parts of it. It relies on ElemGrafT
    // having the same field offsets in memory as in the file. An element that is neither text nor
    // picture gets only the four common numbers rewritten.
    std::memcpy(out, &e, kElemBytes);  // bytes stored as held; the fields follow
    be::PutI16(out + 2, e.riserva2);
    be::PutI16(out + 4, e.riserva4);
    be::PutI16(out + 6, e.campo6);
    be::PutI16(out + 10, e.campo10);
    if (e.tipo == kElemTesto) {
        const ElemTestoT& t = e.testo;
        be::PutI16(out + 14, t.larghezza);
        be::PutI16(out + 16, t.altezza);
        be::PutF64(out + 18, t.x);
        be::PutF64(out + 26, t.y);
        be::PutI16(out + 78, t.font);
        be::PutI16(out + 80, t.size);
        be::PutI16(out + 82, t.colore);
        be::PutI16(out + 84, t.riserva84);
    } else if (e.tipo == kElemPict) {
        const ElemPictT& p = e.pict;
        be::PutI16(out + 14, p.zero);
        be::PutI16(out + 30, p.uno[0]);
        be::PutI16(out + 32, p.uno[1]);
        be::PutF64(out + 34, p.x);
        be::PutF64(out + 42, p.y);
        // A handle has meaning only in the running program; the writer stores the picture's bytes
        // after the record instead.
        be::Put32(out + 50, 0);
        be::PutF64(out + 54, p.larghezza);
        be::PutF64(out + 62, p.altezza);
    }
}

void DecodeElement(int16_t version, const unsigned char* in, ElemGrafT& e) {
    // This also sets tipo, which decides the branch taken below.
    std::memcpy(&e, in, kElemBytes);
    e.riserva2 = be::GetI16(in + 2);
    e.riserva4 = be::GetI16(in + 4);
    e.campo6 = be::GetI16(in + 6);
    e.campo10 = be::GetI16(in + 10);
    if (e.tipo == kElemTesto) {
        ElemTestoT& t = e.testo;
        t.larghezza = be::GetI16(in + 14);
        t.altezza = be::GetI16(in + 16);
        t.x = be::GetF64(in + 18);
        t.y = be::GetF64(in + 26);
        t.font = be::GetI16(in + 78);
        t.size = be::GetI16(in + 80);
        t.colore = version >= 14 ? be::GetI16(in + 82) : int16_t(1);
        t.riserva84 = be::GetI16(in + 84);
    } else if (e.tipo == kElemPict) {
        ElemPictT& p = e.pict;
        p.zero = be::GetI16(in + 14);
        p.uno[0] = be::GetI16(in + 30);
        p.uno[1] = be::GetI16(in + 32);
        p.x = be::GetF64(in + 34);
        p.y = be::GetF64(in + 42);
        // The copy above brought four bytes of the file into the handle; zero keeps them from
        // being taken for a real one.
        p.pict = 0;
        p.larghezza = be::GetF64(in + 54);
        p.altezza = be::GetF64(in + 62);
    }
}

void EncodeLabel(const TestoPolT& t, unsigned char* out) {
    // Sixteen raw bytes and two floats: 16 + 4 + 4 = 24, the value of kLabelBytes.
    std::memcpy(out, &t.testo, 16);
    be::PutF32(out + 16, t.dx);
    be::PutF32(out + 20, t.dy);
}

void DecodeLabel(const unsigned char* in, TestoPolT& t) {
    std::memcpy(static_cast<void*>(&t.testo), in, 16);
    t.dx = be::GetF32(in + 16);
    t.dy = be::GetF32(in + 20);
}
