// The added models' files: adding one (MyLeggiModello), reading a file into
// the model's group, the references kept in the document, finding the files
// of a document again (relative to the document's folder, then absolute,
// then by asking), the model's box, and releasing models.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/endian_convert.h"
#include "view3d/engine3d.h"

// The reference kept in the document: 'KCFR', u16 version 1, then the path
// relative to the document's folder and the absolute path, each a u16
// length and UTF-8 bytes, all big-endian.
std::vector<unsigned char> MakeModelReference(const std::string& path, const std::string& baseFolder);
// The file named by a reference: relative to baseFolder first, then the
// absolute path; false when neither exists. name receives the file's name
// for messages, also from an old alias record (whose file cannot be found).
bool ResolveModelReference(const std::vector<unsigned char>& alias, const std::string& baseFolder, std::string& path,
                           std::string& name);
// The folder model references are made relative to: the document's, or the
// current folder while the document has no file.
std::string ModelBaseFolder();

// The largest model file read (tests lower it).
extern int64_t ModelFileByteLimit;

// Reads the model file at path into slot NumAddModel with a fresh placement
// and makes its reference: 0, or the file error (alerted) or -38 when the
// file is not a model the program can read (alerted with the reason).
int16_t MyOpenFile(const std::string& path, _documentRecord* doc);
// Reads the file named by doc's modelFileSpec into slot n: 0, or -38.
int16_t MyReadDocumentFile(_documentRecord* doc, int16_t n);
// The box of model n's group with its five transforms, in scene coordinates.
void MyGetBoundingBox(int16_t n, TQ3BoundingBox& box);

// The add-model command: a 16th model is refused (STR# 130 item 32).
void MyLeggiModello();

void ModelTransformDispose(int16_t n);
void ModelDispose(int16_t n);
// Removes model n; the models after it move down one slot.
void AddModelDelete(int16_t n);
