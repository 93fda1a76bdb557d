// The survey records as the native document stores them, version by
// version: their sizes and their big-endian encoding field by field.
#pragma once

#include <cstdint>

#include "terrain/survey_tables.h"
#include "terrain/graphic_elements.h"

constexpr int16_t kDocumentVersion = 14;
constexpr int kElemBytes = 106, kLabelBytes = 24, kSectionVertexBytes = 16;

int EdgeBytes(int16_t version);      // 16 from version 13, else 8
int PointBytes(int16_t version);     // 54, 44, 36, 20; 24 in the old path
int TriangleBytes(int16_t version);  // 52 from version 13, 46 in 8-12, 0 before

void EncodeEdge(const SegmentoT& s, unsigned char* out);  // version 14
void DecodeEdge(int16_t version, const unsigned char* in, SegmentoT& s);

void EncodePoint(const puntotNew& p, unsigned char* out);  // version 14
// A point of versions 5 to 14; what the version lacks is filled in (label
// offset PosDefT, colour 1, marker 4, the rest 0).
void DecodePoint(int16_t version, const unsigned char* in, puntotNew& p);
// Fills what a point of the given version does not store.
void CompletePoint(int16_t version, puntotNew& p);

void EncodeTriangle(const TriangoloT& t, unsigned char* out);  // version 14
void DecodeTriangle(int16_t version, const unsigned char* in, TriangoloT& t);

void EncodeSectionVertex(const PuntoSezT& v, unsigned char* out);
void DecodeSectionVertex(const unsigned char* in, PuntoSezT& v);

// The picture handle is written as 0.
void EncodeElement(const ElemGrafT& e, unsigned char* out);
// Below version 14 a text's colour becomes 1; a picture comes with no handle.
void DecodeElement(int16_t version, const unsigned char* in, ElemGrafT& e);

void EncodeLabel(const TestoPolT& t, unsigned char* out);
void DecodeLabel(const unsigned char* in, TestoPolT& t);
