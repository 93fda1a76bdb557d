/*
 * Checks how pictures enter the table of graphic elements: chosen in a file dialog, named
 * directly, dropped on the plan, or passed as picture bytes. A scripted reader stands in for the
 * image service, so each test sets the outcome of a read and can see which paths were asked for.
 * PictureSizeOnPlan turns pixels and resolution into a size on the plan, and Memorizza stores the
 * element in the next free slot. The table is allocated with three slots, which lets the tests
 * fill it quickly and check what happens afterwards.
 */
#include "files/files_resources.h"
#include "views/picture_import.h"

#include "platform/headless/headless_alerts.h"
#include "platform/headless/headless_file_dialogs.h"
#include "platform/headless/headless_system.h"
#include "platform/image_files.h"
#include "platform/pict.h"
#include "tests/views/view_fixture.h"
#include "terrain/graphic_elements.h"
#include "views/transforms.h"

namespace {

using namespace view_fixture;

// A scripted image reader: the result and the image it gives.
class ScriptedImages : public platform::ImageFileService {
public:
    std::vector<std::string> Extensions() override { return {".png", ".jpeg"}; }
    platform::ImageReadResult Read(const std::string& path, platform::ImportedImage& out,
                                   short& io) override {
        // The path is recorded even for a read that fails, so an empty list proves that the reader
        // was not called at all.
        paths.push_back(path);
        // The image is handed over whatever the result, so a refused file must be turned away
        // because of the result and not for want of an image.
        out = image;
        io = ioResult;
        return result;
    }
    platform::ImageReadResult result = platform::ImageReadResult::Ok;
    platform::ImportedImage image;
    short ioResult = 0;
    std::vector<std::string> paths;
};

class PictureImportTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        ASSERT_TRUE(AllocateGraphicElements(3));
        // The service keeps a pointer to a member of this fixture, so TearDown has to unregister
        // it before the fixture is destroyed.
        platform::SetImageFileService(&images);
        platform::headless::Alerts().Reset();
        platform::headless::FileDialogs().Reset();
        images.image.pict = platform::WritePixelPict(Bitmap(720, 360), 72, 72);
        images.image.width = 720;
        images.image.height = 360;
        scaladis[0] = 500;
        xfoglio[0] = 1000;
        yfoglio[0] = 2000;
    }
    void TearDown() override {
        platform::SetImageFileService(nullptr);
        ClearGraphicElements();
        ViewTest::TearDown();
    }
    ScriptedImages images;
};

// The size is pixels / ppi * 0.0254 * scale: 720 / 72 = 10 inches, or 0.254 m on paper, which is
// 127 m at 1:500. Each axis uses its own resolution, and a zero or negative one falls back to 72.
TEST_F(PictureImportTest, NaturalPaperSizeAtTheDrawingScale) {
    struct Case {
        int w, h;
        double hRes, vRes, scale, width, height;
    } cases[] = {
        {720, 360, 72, 72, 500, 127, 63.5},
        {720, 360, 144, 72, 500, 63.5, 63.5},  // the height from the vertical resolution
        {720, 360, 0, -1, 500, 127, 63.5},     // no usable resolution: 72 ppi
        {300, 300, 300, 300, 1000, 25.4, 25.4},
    };
    for (const Case& c : cases) {
        scaladis[0] = c.scale;
        double w = 0, h = 0;
        PictureSizeOnPlan(c.w, c.h, c.hRes, c.vRes, w, h);
        EXPECT_NEAR(w, c.width, 1e-3) << c.w << " " << c.hRes;
        EXPECT_NEAR(h, c.height, 1e-3) << c.h << " " << c.vRes;
    }
}

TEST_F(PictureImportTest, ImportAddsOneElementAtTheSheetOrigin) {
    // Only one answer is queued, so the second ImportaPict below finds none and behaves as a
    // cancelled dialog.
    platform::headless::FileDialogs().answers.push_back("/tmp/photo.png");
    ImportaPict();
    ASSERT_EQ(platform::headless::FileDialogs().shown.size(), 1u);
    EXPECT_EQ(platform::headless::FileDialogs().shown[0].extensions,
              (std::vector<std::string>{".png", ".jpeg"}));
    EXPECT_EQ(images.paths, (std::vector<std::string>{"/tmp/photo.png"}));
    ASSERT_EQ(IndElemGraf, 1);
    const ElemGrafT& e = *ArrElemGraf[0];
    EXPECT_EQ(e.tipo, kElemPict);
    EXPECT_EQ(+e.pict.x, 1000);
    EXPECT_EQ(+e.pict.y, 2000);
    EXPECT_NEAR(+e.pict.larghezza, 127, 1e-3);
    EXPECT_NEAR(+e.pict.altezza, 63.5, 1e-3);
    // Compares all 14 bytes, so the zero padding after the name is checked as well.
    EXPECT_EQ(std::memcmp(e.pict.creatore, "Kelvo C\0\0\0\0\0\0\0", 14), 0);
    EXPECT_EQ(+e.pict.uno[0], 1);
    ASSERT_NE(PictureBytes(e.pict.pict), nullptr);
    // The picture is stored byte for byte, without being encoded again.
    EXPECT_EQ(*PictureBytes(e.pict.pict), images.image.pict);
    // Cancel adds nothing.
    ImportaPict();
    EXPECT_EQ(IndElemGraf, 1);
}

TEST_F(PictureImportTest, RefusedFilesAddNothing) {
    images.result = platform::ImageReadResult::TooLarge;
    ImportPictureFile("/tmp/huge.png");
    EXPECT_EQ(IndElemGraf, 0);
    EXPECT_EQ(platform::headless::Alerts().Ids(), (std::vector<int16_t>{kAlertNoMemoryForPicture}));
    platform::headless::Alerts().Reset();
    // A read error shows a single alert, just as an oversized image does, and the alerts are reset
    // in between so the two are not counted together.
    images.result = platform::ImageReadResult::FileError;
    images.ioResult = -39;
    ImportPictureFile("/tmp/bad.png");
    EXPECT_EQ(IndElemGraf, 0);
    EXPECT_EQ(platform::headless::Alerts().shown.size(), 1u);
    // A full table reads no file at all.
    images.result = platform::ImageReadResult::Ok;
    for (int i = 0; i < 3; ++i) ImportPictureFile("/tmp/ok.png");
    EXPECT_EQ(IndElemGraf, 3);
    // Forgets the three reads that filled the table; any path found afterwards would come from the
    // refused import.
    images.paths.clear();
    ImportPictureFile("/tmp/ok.png");
    EXPECT_TRUE(images.paths.empty());
    EXPECT_EQ(IndElemGraf, 3);
}

TEST_F(PictureImportTest, DroppedFilesAndPicturesLandAtTheDropPoint) {
    const Point at{300, 200};
    puntotBase world;
    // The same conversion the drop is expected to use, so the positions can be compared exactly.
    // Both files land on the same point: a second drop is not shifted.
    vidToReal(1, at, world);
    DropPictureFile("/tmp/a.png", at);
    DropPictureFile("/tmp/b.png", at);
    ASSERT_EQ(IndElemGraf, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(+ArrElemGraf[i]->pict.x, world.x) << i;
        EXPECT_EQ(+ArrElemGraf[i]->pict.y, world.y) << i;
    }
    // Picture bytes are sized as a paste: 288 pixels at 144 per inch are 2
    // inches, 25.4 m at 1:500.
    MyInsertPICT(platform::WritePixelPict(Bitmap(288, 144), 144, 144), at);
    ASSERT_EQ(IndElemGraf, 3);
    EXPECT_NEAR(+ArrElemGraf[2]->pict.larghezza, 25.4, 1e-3);
    EXPECT_NEAR(+ArrElemGraf[2]->pict.altezza, 12.7, 1e-3);
    EXPECT_EQ(+ArrElemGraf[2]->pict.x, world.x);
    // A full table takes nothing, and says nothing.
    images.paths.clear();
    DropPictureFile("/tmp/c.png", at);
    MyInsertPICT(platform::WritePixelPict(Bitmap(8, 8), 72, 72), at);
    EXPECT_EQ(IndElemGraf, 3);
    EXPECT_TRUE(images.paths.empty());
    EXPECT_TRUE(platform::headless::Alerts().shown.empty());
}

TEST_F(PictureImportTest, MemorizzaTable) {
    platform::headless::System().Reset();
    // A text element takes its style, size and font from these globals and not from arguments, so
    // they must be set before Memorizza is called.
    gTxStyle.face = platform::kBold;
    gTxStyle.size = 14;
    gFontID = 3;
    // A Pascal string: the first byte holds the length, 45, and the characters start at index 1.
    unsigned char text[60] = {45};
    for (int i = 1; i <= 45; ++i) text[i] = uint8_t('a' + i % 26);
    Memorizza(kElemTesto, 3, 4, 99, 99, 7, text);
    ASSERT_EQ(IndElemGraf, 1);
    const ElemTestoT& t = ArrElemGraf[0]->testo;
    // The length byte is cut along with the characters; leaving it at 45 would claim five
    // characters that were not stored.
    EXPECT_EQ(t.testo[0], 40);  // cut at 40
    EXPECT_EQ(std::memcmp(t.testo + 1, text + 1, 40), 0);
    EXPECT_EQ(+t.x, 3);
    EXPECT_EQ(+t.y, 4);
    EXPECT_EQ(t.stile, platform::kBold);
    EXPECT_EQ(t.font, 3);
    EXPECT_EQ(t.size, 14);
    // The height comes from the font size, 14, and not from the 99 passed in.
    EXPECT_EQ(+t.altezza, 14);
    EXPECT_EQ(t.colore, 7);
    Memorizza(42, 0, 0, 0, 0, 0, nullptr);  // another kind: the header only
    EXPECT_EQ(ArrElemGraf[1]->tipo, 42);
    // For a picture, the caller puts the handle into the free slot beforehand. Memorizza must
    // leave it alone, or the picture would be lost.
    ArrElemGraf[2]->pict.pict = NewPictureHandle({1});
    const uint32_t handle = ArrElemGraf[2]->pict.pict;
    Memorizza(kElemPict, 1, 2, 3, 4, 0, nullptr);
    EXPECT_EQ(+ArrElemGraf[2]->pict.pict, handle);
    EXPECT_TRUE(platform::headless::System().beeps.empty());
    // The three slots are taken, so the call beeps and leaves IndElemGraf at 3 instead of writing
    // past the table.
    Memorizza(kElemTesto, 0, 0, 0, 0, 1, text);  // full
    EXPECT_EQ(IndElemGraf, 3);
    EXPECT_EQ(platform::headless::System().beeps, (std::vector<int16_t>{30}));
}

}  // namespace
