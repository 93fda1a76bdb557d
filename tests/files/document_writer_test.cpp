/*
 * Checks the document writer's layout from three sides: sizes and single fields against numbers
 * worked out here, a write-read-write round trip, and a separate decoder in Python. The tests
 * start from an empty program, fill the global tables where needed, write them with
 * WriteDocumentFile and look at the bytes or load them back. Before a load the tables are emptied
 * again, since otherwise values still in memory would pass for values read.
 */
#include "files/document_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "files/be_bytes.h"
#include "tests/files/document_test_support.h"

using namespace doctest;

namespace {

class DocumentWriterTest : public ::testing::Test {
protected:
    void SetUp() override { FreshProgram(); }
    TempFolder folder_;
};

TEST_F(DocumentWriterTest, EmptyDocumentHasTheSizeOfTheLayout) {
    const std::string path = folder_.File("empty.kec");
    ASSERT_TRUE(WriteDocumentFile(path));
    const auto bytes = ReadBytes(path);
    // version, block, 3 counts, 2 NumCurve, 20 section counts, NumTriangoli,
    // element count, 2 label counts, model count, texture 16, arrotondaSup.
    EXPECT_EQ(bytes.size(), 2u + 813 + 12 + 4 + 40 + 4 + 2 + 4 + 2 + 16 + 1);
    EXPECT_EQ(bytes.size(), 900u);
    EXPECT_EQ(be::GetI16(bytes.data()), 14);
    // The counts take the 68 bytes from 815 to 882 and must all be 0. The 16 texture bytes and the
    // final byte are left out of this check.
    for (size_t i = 815; i < 815 + 12 + 4 + 40 + 4 + 2 + 4 + 2; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(DocumentWriterTest, SizeIsTheSumOfTheItems) {
    FillSmallSurvey();
    const std::string path = folder_.File("small.kec");
    ASSERT_TRUE(WriteDocumentFile(path));
    // On top of the 900 bytes of an empty document come 5 edges, 6 points, 3 section vertices, 3
    // triangles, 2 elements with a length and 9 picture bytes, 3 labels, a model with a length and
    // 3 alias bytes, and 5 texture bytes: 1881 in all.
    const size_t expected = 900 + 16 * 5 + 54 * 6 + 16 * 3 + 52 * 3 + (106 + 106 + 4 + 9) +
                            24 * 3 + (64 + 4 + 3) + 5;
    EXPECT_EQ(ReadBytes(path).size(), expected);
}

TEST_F(DocumentWriterTest, RecordsAreWrittenFieldByFieldBigEndian) {
    FillSmallSurvey();
    const std::string path = folder_.File("small.kec");
    ASSERT_TRUE(WriteDocumentFile(path));
    const auto b = ReadBytes(path);
    const unsigned char* counts = b.data() + 2 + 813;
    EXPECT_EQ(be::GetI32(counts), 5);      // numsegm
    EXPECT_EQ(be::GetI32(counts + 4), 2);  // segmfissi
    EXPECT_EQ(be::GetI32(counts + 8), 6);  // numpunti
    EXPECT_EQ(be::GetI16(counts + 12), 2);
    EXPECT_EQ(be::GetI16(counts + 14), 1);
    // The edges start behind the three counts and the two NumCurve, 16 bytes together; another 16
    // skip edge 1.
    const unsigned char* edge2 = counts + 16 + 16;
    EXPECT_EQ(be::GetI32(edge2 + 12), 4);  // right apex of the second edge
    // The 5 edges take 80 bytes, and two points of 54 bytes come before point 3.
    const unsigned char* p3 = counts + 16 + 80 + 2 * 54;
    EXPECT_EQ(be::GetF64(p3), 500003.125);
    EXPECT_EQ(be::GetF64(p3 + 8), 4999994.5);
    EXPECT_EQ(be::GetF32(p3 + 16), 13.5f);
    EXPECT_EQ(be::GetF32(p3 + 20), 6.25f);
    EXPECT_EQ(p3[24], 1);
    EXPECT_EQ(p3[25], 'S');
    EXPECT_EQ(be::GetI16(p3 + 40), 4);  // label offset PosDefT
    EXPECT_EQ(p3[44], 1);               // selected
    EXPECT_EQ(be::GetI16(p3 + 46), 7);
    EXPECT_EQ(be::GetI16(p3 + 48), 2);
}

TEST_F(DocumentWriterTest, WriteReadWriteGivesTheSameBytesAndTables) {
    FillSmallSurvey();
    const std::string first = folder_.File("first.kec"), second = folder_.File("second.kec");
    ASSERT_TRUE(WriteDocumentFile(first));
    const auto image = SurveyImage();
    FreshProgram();
    ASSERT_TRUE(ReadDocumentFile(first));
    EXPECT_TRUE(platform::headless::Alerts().shown.empty());
    EXPECT_EQ(SurveyImage(), image);
    ASSERT_TRUE(WriteDocumentFile(second));
    EXPECT_EQ(ReadBytes(first), ReadBytes(second));
}

TEST_F(DocumentWriterTest, PictureHeightSurvivesIndependentlyOfItsWidth) {
    FillSmallSurvey();
    const std::string path = folder_.File("pict.kec");
    ASSERT_TRUE(WriteDocumentFile(path));
    FreshProgram();
    ASSERT_TRUE(ReadDocumentFile(path));
    const ElemGrafT& e = *ArrElemGraf[1];
    ASSERT_EQ(Val(e.tipo), kElemPict);
    EXPECT_EQ(Val(e.pict.larghezza), 20.0);
    EXPECT_EQ(Val(e.pict.altezza), 7.5);
    ASSERT_NE(PictureBytes(e.pict.pict), nullptr);
    EXPECT_EQ(*PictureBytes(e.pict.pict), (std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(ArrElemGraf[0]->testo.colore, 6);  // kept from version 14 on
}

// The document walked by the fixture script's own decoder, written from the
// byte tables apart from this writer.
TEST_F(DocumentWriterTest, OutsideDecoderWalksTheWholeDocument) {
    if (std::system("python3 -c pass > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    FillSmallSurvey();
    const std::string path = folder_.File("small.kec");
    ASSERT_TRUE(WriteDocumentFile(path));
    // The script is looked for beside this source file, so the source tree must be there when the
    // test runs.
    const std::string script =
        (std::filesystem::path(__FILE__).parent_path() / "make_fixtures.py").string();
    const std::string out = folder_.File("check.txt");
    const int rc = std::system(("python3 '" + script + "' --check '" + path + "' > '" + out + "' 2>&1").c_str());
    const auto report = ReadBytes(out);
    EXPECT_EQ(rc, 0) << std::string(report.begin(), report.end());
    EXPECT_EQ(std::string(report.begin(), report.end()), "points 6, edges 5, triangles 3, elements 2\n");
}

TEST_F(DocumentWriterTest, NotANumberPatternsSurviveBitForBit) {
    AddPoint(0, 0, 0, 0, "");
    // A signalling NaN. Widening a float to double and back would set its quiet bit and turn
    // 0x7F800001 into 0x7FC00001, so reader and writer have to move the bits unchanged.
    const uint64_t signalling = 0x7FF0000000000001ull;
    punto[1]->x = std::bit_cast<double>(signalling);
    punto[1]->z[1] = std::bit_cast<float>(0x7F800001u);
    const std::string path = folder_.File("nan.kec");
    ASSERT_TRUE(WriteDocumentFile(path));
    FreshProgram();
    ASSERT_TRUE(ReadDocumentFile(path));
    EXPECT_EQ(std::bit_cast<uint64_t>(Val(punto[1]->x)), signalling);
    EXPECT_EQ(std::bit_cast<uint32_t>(Val(punto[1]->z[1])), 0x7F800001u);
}

}  // namespace
