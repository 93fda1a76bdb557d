/*
 * Tests that opening a document file either loads it or refuses it with an alert and leaves an
 * empty, untitled document. The fixture writes a small survey with the real writer, keeps its
 * bytes in good_ and empties the program; the tests then patch fields at fixed offsets, cut the
 * bytes short or limit memory, and open the result through archivia. Outcomes are read from
 * program-wide variables and from the recorded alerts, menu changes and dialogs. The offsets hold
 * only for the exact survey FillSmallSurvey makes, so a change there moves them.
 */
#include "files/document_reader.h"

#include <gtest/gtest.h>

#include "files/be_bytes.h"
#include "files/file_menu_items.h"
#include "files/files_resources.h"
#include "foundation/foundation_resources.h"
#include "params/general_settings.h"
#include "tests/files/document_test_support.h"

using namespace doctest;

namespace {

// Offsets in the document FillSmallSurvey writes.
constexpr size_t kCounts = 815, kNumCurve = 827, kEdges = 831, kPoints = 911, kSections = 1235,
                 kNumTriangoli = 1323, kTriangles = 1327, kElements = 1483, kPictSize = 1697,
                 kLabels = 1710, kModels = 1786, kAliasSize = 1852, kTextureSize = 1871, kSize = 1881;

class DocumentReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        FreshProgram();
        FillSmallSurvey();
        path_ = folder_.File("survey.kec");
        ASSERT_TRUE(WriteDocumentFile(path_));
        good_ = ReadBytes(path_);
        // Guards the offset constants: a survey or layout of another length stops the tests here
        // before a patch lands on the wrong field.
        ASSERT_EQ(good_.size(), kSize);
        // The survey just written is still in the tables; without this reset a reader that loaded
        // nothing would seem to have loaded it.
        FreshProgram();
    }

    // Opens the file at path as a dropped document (selector 21).
    bool Open(const std::string& path) {
        // Cleared first, so the alerts a test reads afterwards belong to this open alone. The
        // command and the path reach archivia through globals, not arguments.
        platform::headless::Alerts().Reset();
        theitem = kArchiviaOpenMyFSS;
        myFSS = path;
        return archivia();
    }

    // Opens the good document, then the bad one, and checks that exactly one alert came and that
    // neither document left a trace. The ASSERT inside returns from this helper only, so the loop
    // of cases goes on with the next one.
    void ExpectRefused(const std::vector<unsigned char>& bytes, int16_t alert, const std::string& what) {
        SCOPED_TRACE(what);
        const std::string bad = folder_.File("bad.kec");
        WriteBytes(bad, bytes);
        // Something open before: nothing of it may survive.
        ASSERT_TRUE(Open(path_));
        const double equidist = Equidist;
        // Set after the good document is open, so a reader that applied settings from the bad file
        // before refusing it would overwrite 123.25.
        Equidist = 123.25;
        EXPECT_FALSE(Open(bad));
        EXPECT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{alert});
        EXPECT_TRUE(SurveyIsEmpty());
        EXPECT_EQ(ScrittaIso[0][0].testo, "");  // no label of either document
        EXPECT_EQ(ScrittaIso[1][0].testo, "");
        EXPECT_EQ(nomed, UntitledName());
        EXPECT_TRUE(myFSS.empty());
        EXPECT_EQ(Equidist, 123.25);  // the settings are left as they were
        EXPECT_EQ(ReadBytes(bad), bytes);
        Equidist = equidist;
    }

    TempFolder folder_;
    std::string path_;
    std::vector<unsigned char> good_;
};

// The bytes come in by value, so good_ stays whole and calls can be nested to patch two places.
std::vector<unsigned char> With16(std::vector<unsigned char> b, size_t at, int16_t v) {
    be::PutI16(b.data() + at, v);
    return b;
}

std::vector<unsigned char> With32(std::vector<unsigned char> b, size_t at, int32_t v) {
    be::PutI32(b.data() + at, v);
    return b;
}

std::vector<unsigned char> With8(std::vector<unsigned char> b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
}

TEST_F(DocumentReaderTest, OpensAndNamesTheDocument) {
    EXPECT_TRUE(Open(path_));
    EXPECT_TRUE(platform::headless::Alerts().shown.empty());
    EXPECT_EQ(numpunti, 6);
    EXPECT_EQ(nomed, "survey");
    EXPECT_EQ(RicalcTria, 0);
    EXPECT_EQ(RicalcTestiIso, 0);
    EXPECT_EQ(aggdati, 1);
    const auto& menus = ShellRecorder().menuChanges;
    for (const char* change : {"2/3 on", "2/4 on", "2/5 on", "2/15 on", "2/1 off", "41/8 on", "6/14 off"})
        EXPECT_NE(std::find(menus.begin(), menus.end(), change), menus.end()) << change;
    ASSERT_FALSE(ShellRecorder().titles.empty());
    EXPECT_EQ(ShellRecorder().titles.back(), "survey");
}

TEST_F(DocumentReaderTest, CutAtEveryByteIsRefusedWithOneAlert) {
    const std::string cut = folder_.File("cut.kec");
    // Runs from an empty file to 1880 bytes, one short of the full document. An ASSERT ends the
    // test at the first length that misbehaves, and the trace names it.
    for (size_t n = 0; n < kSize; ++n) {
        SCOPED_TRACE(n);
        std::vector<unsigned char> part(good_.begin(), good_.begin() + static_cast<long>(n));
        WriteBytes(cut, part);
        const bool opened = Open(cut);
        if (n == kSize - 1) {
            // Only the trailing smoothing byte is missing: read without an alert.
            EXPECT_TRUE(opened);
            EXPECT_TRUE(platform::headless::Alerts().shown.empty());
            EXPECT_EQ(arrotondaSup, 0);
            EXPECT_EQ(numpunti, 6);
            continue;
        }
        ASSERT_FALSE(opened);
        ASSERT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{kAlertFileError});
        ASSERT_EQ(platform::headless::Alerts().shown[0].params[0], "-39 End of document: the document is damaged or incomplete");
        ASSERT_TRUE(SurveyIsEmpty());
        ASSERT_EQ(nomed, UntitledName());
        ASSERT_EQ(ReadBytes(cut), part);
    }
}

// An offset is a section's start plus whole records plus the place in the record: kPoints + 54 +
// 24 is the name length of point 2, and kSections + 14 is the count of section 8, as the 20
// two-byte section counts come before the vertices.
TEST_F(DocumentReaderTest, CorruptedCountsAndIndicesAreRefused) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        int16_t alert;
    };
    // 500001 points exceed both MaxPunti (1000) and 500,000, and the alert for 500,000 is
    // expected, so that limit has to be tested first. 1000 points pass both limits, yet at 54
    // bytes each they need 54,000 bytes of a file of 1881, which is a file error and not a damaged
    // document. The index cases sit just outside the survey's 6 points: 7 and 0.
    const Case cases[] = {
        {"version 15", With16(good_, 0, 15), kAlertDocumentVersion},
        {"version 0", With16(good_, 0, 0), kAlertDocumentVersion},
        {"plan scale 0", With32(With32(good_, 2 + 2, 0), 2 + 6, 0), kAlertDocumentDamaged},
        {"points over MaxPunti", With32(good_, kCounts + 8, 1001), kAlertPointsOverLimit},
        {"points over 500,000", With32(good_, kCounts + 8, 500001), kAlertTooManyPoints},
        {"negative points", With32(good_, kCounts + 8, -1), kAlertDocumentDamaged},
        {"points past the end", With32(good_, kCounts + 8, 1000), kAlertFileError},
        {"edges over the table", With32(good_, kCounts, 1000000), kAlertTablesTooSmall},
        {"negative edges", With32(good_, kCounts, -3), kAlertDocumentDamaged},
        {"fixed lines over the edges", With32(good_, kCounts + 4, 6), kAlertDocumentDamaged},
        {"edge end beyond the points", With32(good_, kEdges, 7), kAlertDocumentDamaged},
        {"edge end 0", With32(good_, kEdges + 4, 0), kAlertDocumentDamaged},
        {"negative apex", With32(good_, kEdges + 12, -1), kAlertDocumentDamaged},
        {"point name too long", With8(good_, kPoints + 54 + 24, 16), kAlertDocumentDamaged},
        {"contour lines over 18,000", With16(good_, kNumCurve, 18001), kAlertDocumentDamaged},
        {"section 1 over 1500", With16(good_, kSections, 1501), kAlertSectionVertices},
        {"section 8 negative", With16(good_, kSections + 14, -1), kAlertSectionVertices},
        {"triangles over the table", With32(good_, kNumTriangoli, 10000), kAlertTablesTooSmall},
        {"triangle vertex 0", With32(good_, kTriangles + 52 + 8, 0), kAlertDocumentDamaged},
        {"triangle vertex beyond the points", With32(good_, kTriangles, 7), kAlertDocumentDamaged},
        {"slope class 7", With16(good_, kTriangles + 40, 7), kAlertDocumentDamaged},
        {"elements over the table", With16(good_, kElements, 51), kAlertTablesTooSmall},
        {"negative elements", With16(good_, kElements, -1), kAlertDocumentDamaged},
        {"text of 41 characters", With8(good_, kElements + 2 + 34, 41), kAlertDocumentDamaged},
        {"negative picture size", With32(good_, kPictSize, -2), kAlertDocumentDamaged},
        {"picture past the end", With32(good_, kPictSize, 0x7FFFFFFF), kAlertFileError},
        {"labels over 18,000", With16(good_, kLabels, 18001), kAlertDocumentDamaged},
        {"label text too long", With8(good_, kLabels + 2, 16), kAlertDocumentDamaged},
        {"16 models", With16(good_, kModels, 16), kAlertDocumentDamaged},
        {"negative alias size", With32(good_, kAliasSize, -1), kAlertDocumentDamaged},
        {"alias past the end", With32(good_, kAliasSize, 1000000), kAlertFileError},
        {"texture past the end", With32(good_, kTextureSize, 100000), kAlertFileError},
    };
    for (const Case& c : cases) ExpectRefused(c.bytes, c.alert, c.what);
}

// Section n has its count at kSections + 2 * (n - 1), so 2 * 5 patches section 6 and 2 * 6 section
// 7. Open clears the alerts, which is why one is expected both times.
TEST_F(DocumentReaderTest, SectionAlertIsAStopForSections1To6AndANoteAfter) {
    const std::string bad = folder_.File("bad.kec");
    WriteBytes(bad, With16(good_, kSections + 2 * 5, 1501));
    EXPECT_FALSE(Open(bad));
    ASSERT_EQ(platform::headless::Alerts().shown.size(), 1u);
    EXPECT_EQ(platform::headless::Alerts().shown[0].kind, platform::AlertKind::Stop);
    WriteBytes(bad, With16(good_, kSections + 2 * 6, 1501));
    EXPECT_FALSE(Open(bad));
    ASSERT_EQ(platform::headless::Alerts().shown.size(), 1u);
    EXPECT_EQ(platform::headless::Alerts().shown[0].kind, platform::AlertKind::Note);
    EXPECT_EQ(platform::headless::Alerts().shown[0].params[0], "7");
}

TEST_F(DocumentReaderTest, TooManyPointsNamesTheCount) {
    const std::string bad = folder_.File("bad.kec");
    WriteBytes(bad, With32(good_, kCounts + 8, 4000));
    EXPECT_FALSE(Open(bad));
    ASSERT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{kAlertPointsOverLimit});
    EXPECT_EQ(platform::headless::Alerts().shown[0].params[0], "4000");
}

// After the refusal the document is untitled and myFSS is empty, so Save has no path left that
// leads back to the refused file.
TEST_F(DocumentReaderTest, RefusedDocumentCannotBeSavedOverItsFile) {
    const std::string bad = folder_.File("bad.kec");
    const auto bytes = With32(good_, kCounts + 8, 4000);
    WriteBytes(bad, bytes);
    EXPECT_FALSE(Open(bad));
    // Save of the untitled document asks for a name; cancelled, nothing is written.
    theitem = kItemFileSave;
    EXPECT_FALSE(archivia());
    EXPECT_EQ(platform::headless::FileDialogs().shown.size(), 1u);
    EXPECT_EQ(ReadBytes(bad), bytes);
}

// The alias (3 bytes) and the texture (5) fit the limit. The element stays in the table with
// handle 0, and the right labels, alias, texture and smoothing after it show that exactly the 9
// picture bytes were passed over.
TEST_F(DocumentReaderTest, PictureThatCannotBeHeldIsSkippedByItsLength) {
    BlockByteLimit = 8;  // the 9-byte picture cannot be held, the rest can
    EXPECT_TRUE(Open(path_));
    EXPECT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{kAlertNoMemoryForPicture});
    ASSERT_EQ(IndElemGraf, 2);
    EXPECT_EQ(ArrElemGraf[1]->pict.pict, 0u);
    EXPECT_EQ(ScrittaIso[1][0].testo, "95");
    EXPECT_EQ(AddModel[0].alias, (std::vector<unsigned char>{'a', 'b', 'c'}));
    EXPECT_EQ(thePicture, (std::vector<unsigned char>{9, 8, 7, 6, 5}));
    EXPECT_EQ(arrotondaSup, 1);
}

TEST_F(DocumentReaderTest, NegativeTextureSizeIsNoTexture) {
    for (int32_t size : {-1, INT32_MIN}) {
        SCOPED_TRACE(size);
        // The texture's picture bytes dropped: the smoothing byte follows the count.
        std::vector<unsigned char> bytes = With32(good_, kTextureSize, size);
        // Removes the 5 texture bytes and keeps the last byte, leaving 1876. The smoothing value
        // of 1 expected below shows that reading went on right after the size.
        bytes.erase(bytes.begin() + kTextureSize + 4, bytes.end() - 1);
        const std::string odd = folder_.File("odd.kec");
        WriteBytes(odd, bytes);
        EXPECT_TRUE(Open(odd));
        EXPECT_TRUE(platform::headless::Alerts().shown.empty());
        EXPECT_EQ(OKTexture, 0);
        EXPECT_TRUE(thePicture.empty());
        EXPECT_EQ(numpunti, 6);
        EXPECT_EQ(arrotondaSup, 1);
        EXPECT_EQ(nomed, "odd");
    }
}

// The limit of 2 is below all three blocks, the 9-byte picture, the 3-byte alias and the 5-byte
// texture, yet two alerts are expected. The model itself stays, with an empty alias.
TEST_F(DocumentReaderTest, AliasAndTextureThatCannotBeHeldAreSkipped) {
    BlockByteLimit = 2;
    EXPECT_TRUE(Open(path_));
    EXPECT_EQ(platform::headless::Alerts().Ids(), (std::vector<int16_t>{kAlertNoMemoryForPicture, kAlertNoMemoryForPicture}));
    EXPECT_EQ(NumAddModel, 1);
    EXPECT_TRUE(AddModel[0].alias.empty());
    EXPECT_EQ(OKTexture, 0);
    EXPECT_EQ(arrotondaSup, 1);
}

TEST_F(DocumentReaderTest, NothingOfThePreviousDocumentSurvives) {
    ASSERT_TRUE(Open(path_));
    ASSERT_GT(NumTriangoli, 0);
    // The same survey without triangles, elements, labels, models, texture.
    FreshProgram();
    AddPoint(1, 2, 3, 4, "");
    NumCurve[0] = 0;
    const std::string plain = folder_.File("plain.kec");
    ASSERT_TRUE(WriteDocumentFile(plain));
    // Loads the full survey again, since FreshProgram emptied the tables; without this the plain
    // document would have nothing to replace.
    ASSERT_TRUE(Open(path_));
    ASSERT_TRUE(Open(plain));
    EXPECT_EQ(numpunti, 1);
    EXPECT_EQ(NumTriangoli, 0);
    EXPECT_EQ(numsegm, 0);
    EXPECT_EQ(IndElemGraf, 0);
    EXPECT_EQ(NumCurve[0], 0);
    EXPECT_EQ(ScrittaIso[0][0].testo, "");
    EXPECT_EQ(NumAddModel, 0);
    EXPECT_EQ(OKTexture, 0);
    EXPECT_EQ(NumVerticiSez(Puntosez[0]), 0);
}

// The bytes are a valid document, so the name alone makes archivia pass it over in silence. A
// missing .kec file gets past that test and ends in an alert.
TEST_F(DocumentReaderTest, GivenFileOfAnotherTypeIsPassedOver) {
    const std::string other = folder_.File("survey.dxf");
    WriteBytes(other, good_);
    EXPECT_FALSE(Open(other));
    EXPECT_TRUE(platform::headless::Alerts().shown.empty());
    EXPECT_TRUE(ShellRecorder().windowsSetUp.empty());
    const std::string missing = folder_.File("missing.kec");
    EXPECT_FALSE(Open(missing));
    EXPECT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{kAlertFileNotFound});
}

}  // namespace
