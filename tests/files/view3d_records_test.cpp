/*
 * Checks the byte layout of the lighting, view and camera records, encoding the global or local
 * structs into fixed-size buffers and comparing bytes, or decoding them back into fresh structs.
 * The defaults are compared byte for byte, because documents store them in this form.
 */
#include "files/view3d_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/number_format.h"

namespace {

// Returns a copy of a field, since EXPECT_EQ would otherwise bind a reference to the field itself.
template <typename T>
T Val(T v) {
    return v;
}

std::vector<unsigned char> Bytes(std::initializer_list<int> b) {
    return std::vector<unsigned char>(b.begin(), b.end());
}

TEST(View3DRecordsTest, DefaultLightingAsTheDocumentStoresIt) {
    // Zeroed first, so that nothing from an earlier test can show up in the bytes.
    IlluminazioneT r{};
    Illuminazione = r;
    InizializzaIlluminazione();
    unsigned char out[kLightingBytes];
    EncodeLighting(Illuminazione, out);
    EXPECT_EQ(std::vector<unsigned char>(out, out + kLightingBytes),
              Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x3F, 0xD9, 0x99, 0x99, 0x99,
                     0x99, 0x99, 0x9A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x3F, 0xD9,
                     0x99, 0x99, 0x99, 0x99, 0x99, 0x9A, 0xBF, 0x80, 0x00, 0x00, 0xBF, 0x80, 0x00,
                     0x00, 0xBF, 0x80, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00}));
}

TEST(View3DRecordsTest, DefaultViewAsTheDocumentStoresIt) {
    Vista3D = Vista3DT{};
    InizializzaVista3D();
    unsigned char out[kViewBytes];
    EncodeView(Vista3D, out, kViewBytes);
    EXPECT_EQ(std::vector<unsigned char>(out, out + kViewBytes),
              Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00}));
}

TEST(View3DRecordsTest, CameraTypeIsBigEndianAndFieldsRoundTrip) {
    InizializzaCamera();
    EXPECT_DOUBLE_EQ(Val(CameraKelvo.fieldOfView), angtorad(60.0));
    unsigned char out[kCameraBytes];
    EncodeCamera(CameraKelvo, out);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 4), Bytes({0x76, 0x61, 0x6E, 0x61}));
    Camera3DT back{};
    DecodeCamera(out, back);
    // Compares the whole struct at once, so a field that the codec drops makes the test fail.
    EXPECT_EQ(std::memcmp(&back, &CameraKelvo, sizeof back), 0);
}

// Model 2 takes bytes 44 and 45, high byte first, as 0, 2. The two bytes after it stay zero.
TEST(View3DRecordsTest, ModelAndGeometryModeInA16BitSlot) {
    IlluminazioneT l{};
    l.illuminationModel = 2;
    unsigned char out[kLightingBytes] = {};
    EncodeLighting(l, out);
    EXPECT_EQ(std::vector<unsigned char>(out + 44, out + 48), Bytes({0, 2, 0, 0}));
    IlluminazioneT back{};
    DecodeLighting(out, back);
    EXPECT_EQ(Val(back.illuminationModel), 2);
}

// The 7 is a marker. Decoding with the old, shorter length does not reach geometryMode and must
// leave the 7 alone; the full length then replaces it with the encoded 1.
TEST(View3DRecordsTest, ShortViewRecordKeepsTheGeometryMode) {
    Vista3DT v{};
    v.fillStyle = 1;
    v.geometryMode = 1;
    unsigned char out[kViewBytes] = {};
    EncodeView(v, out, kViewBytes);
    Vista3DT back{};
    back.geometryMode = 7;
    DecodeView(out, kViewBytesOld, back);
    EXPECT_EQ(Val(back.fillStyle), 1);
    EXPECT_EQ(Val(back.geometryMode), 7);
    DecodeView(out, kViewBytes, back);
    EXPECT_EQ(Val(back.geometryMode), 1);
}

}  // namespace
