/*
 * Adds model files to a document through the scripted file dialog and checks what ends up in the
 * model slots, the alerts and the window's pixels. A slot is a pair: placement, box and file
 * reference in AddModel, the loaded geometry at the same index in AddModelScenes. Tests either add
 * a file directly or hand over stored references with SetAddModels and then load them, as for an
 * opened document. The fixture puts the document in a job folder with the model one level below,
 * because references are resolved from the document's folder.
 */
#include "view3d/model_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "foundation/field_codec.h"
#include "platform/files.h"
#include "platform/headless/headless_file_dialogs.h"
#include "platform/resources.h"
#include "platform/scene3d/scene_export.h"
#include "platform/text_encoding.h"
#include "terrain/shell_services.h"
#include "tests/view3d/engine3d_test_support.h"
#include "terrain/view3d_services.h"

namespace {

using namespace scene3d;
namespace fs = std::filesystem;

// A red unit cube from (0, 0, 0) to (1, 1, 1) as a binary 3DMF file.
void WriteCube(const std::string& path) {
    auto cube = std::make_shared<TriangleSet>(kTypeTriMesh);
    // Bit 0 of i is x, bit 1 y and bit 2 z, so corner 5 is (1, 0, 1).
    for (int i = 0; i < 8; ++i) cube->positions.insert(cube->positions.end(), {float(i & 1), float(i >> 1 & 1), float(i >> 2)});
    // Two triangles per side, counterclockwise as seen from outside. A reversed one would face
    // into the cube.
    cube->indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    cube->attributes = std::make_shared<AttributeSet>();
    cube->attributes->hasDiffuse = true;
    cube->attributes->diffuse = {1, 0, 0};
    std::ofstream out(path, std::ios::binary);
    MetafileWriter w(MetafileWriter::Form::kBinary, [&](const uint8_t* b, size_t n) {
        out.write(reinterpret_cast<const char*>(b), std::streamsize(n));
        return true;
    });
    w.Write(*cube);
    // The writer's lambda uses out by reference, so out is declared before it and is still open
    // when Finish hands over the last bytes.
    w.Finish();
}

std::string Str130(int16_t item) { return platform::ToUtf8(platform::GetIndString(130, item)); }

class ModelFilesTest : public Engine3DTest {
protected:
    void SetUp() override {
        Engine3DTest::SetUp();
        platform::headless::FileDialogs().Reset();
        folder_ = platform::MakePrivateTempFolder();
        fs::create_directories(folder_ + "/job/models");
        // Set before anything is added: a reference is made and found relative to this path's
        // folder, though the document file itself is not created.
        myFSS = folder_ + "/job/survey.kec";
        cube_ = folder_ + "/job/models/bridge.3dmf";
        WriteCube(cube_);
    }
    void TearDown() override {
        myFSS.clear();
        DeinizializzaAddModels();
        platform::headless::FileDialogs().Reset();
        platform::RemoveFolder(folder_);
        Engine3DTest::TearDown();
    }
    // The answer must be waiting before the command opens its dialog.
    void Add(const std::string& path) {
        platform::headless::FileDialogs().answers.push_back(path);
        MyLeggiModello();
    }
    std::string folder_, cube_;
};

}  // namespace

// The box has to come from loading alone, since no window is open to draw the model. The cube's
// far corner (1, 1, 1) at scale 1 gives a maximum of 1.
TEST_F(ModelFilesTest, AddedModelGetsItsBoxAtOnceWithTheWindowClosed) {
    Add(cube_);
    ASSERT_EQ(NumAddModel, 1);
    EXPECT_TRUE(platform::headless::Alerts().Ids().empty());
    ASSERT_TRUE(AddModelScenes[0].group);
    const TQ3BoundingBox& b = AddModel[0].bounds;
    EXPECT_EQ(b.isEmpty, 0u);
    EXPECT_EQ(b.max.x, 1.0f);
    EXPECT_EQ(b.max.z, 1.0f);
    EXPECT_EQ(AddModel[0].scale.y, 1.0f);
    // The dialog lists every file.
    const auto& shown = platform::headless::FileDialogs().shown.back();
    EXPECT_TRUE(shown.types.empty());
    EXPECT_EQ(shown.title, platform::ToUtf8(platform::GetIndString(129, 144)));
    // The reference: relative to the document's folder, then absolute.
    std::string path, name;
    ASSERT_TRUE(ResolveModelReference(AddModel[0].alias, folder_ + "/job", path, name));
    EXPECT_EQ(fs::path(path), fs::path(cube_));
    EXPECT_EQ(name, "bridge.3dmf");
    // These four bytes open a reference of our own kind, unlike the old alias record used further
    // down.
    EXPECT_EQ(std::string(AddModel[0].alias.begin(), AddModel[0].alias.begin() + 4), "KCFR");
}

TEST_F(ModelFilesTest, ReadOnlyModelFileIsAdded) {
    chmod(cube_.c_str(), 0444);
    Add(cube_);
    EXPECT_EQ(NumAddModel, 1);
    EXPECT_TRUE(platform::headless::Alerts().Ids().empty());
}

TEST_F(ModelFilesTest, UnreadableAndMissingFilesAreNotAddedAndSaySo) {
    const std::string junk = folder_ + "/job/notes.3dmf";
    // The mesh has 3 points, numbered 0 to 2, and its triangle names 0, 1 and 7, so reading fails
    // with a reason the alert must carry.
    std::ofstream(junk) << "3DMetafile ( 1 6 Normal toc0> )\nTriMesh ( 1 0 0 0 3 0 0 1 7 )\n";
    Add(junk);
    EXPECT_EQ(NumAddModel, 0);
    ASSERT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{128});
    EXPECT_EQ(platform::headless::Alerts().shown[0].params[0], Str130(31));
    EXPECT_NE(platform::headless::Alerts().shown[0].params[2].find("refers to point 7"), std::string::npos);
    platform::headless::Alerts().Reset();
    Add(folder_ + "/job/gone.3dmf");
    EXPECT_EQ(NumAddModel, 0);
    EXPECT_EQ(platform::headless::Alerts().Ids().size(), 1u);  // the file error
    EXPECT_EQ(uscita, 0);
}

// Fifteen slots is the limit. The refused model raises one alert and leaves the count alone.
TEST_F(ModelFilesTest, SixteenthModelIsRefused) {
    for (int i = 0; i < 15; ++i) Add(cube_);
    ASSERT_EQ(NumAddModel, 15);
    Add(cube_);
    EXPECT_EQ(NumAddModel, 15);
    ASSERT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{128});
    EXPECT_EQ(platform::headless::Alerts().shown[0].params[0], Str130(32));
}

TEST_F(ModelFilesTest, BoxOfATransformedCube) {
    Add(cube_);
    // Scaled by (2, 3, 4), turned a quarter about z, moved by (100, 200, 5).
    AddModel[0].scale = {2, 3, 4};
    AddModel[0].rotation = {0, 0, float(Pig / 2)};
    AddModel[0].translation = {100, 200, 5};
    // The transforms are rebuilt from the fields before the box is taken. Scaling gives 2 x 3 x 4,
    // the quarter turn takes (x, y) to (-y, x), so x runs from -3 to 0 and y from 0 to 2. The move
    // then gives 97 to 100, 200 to 202 and 5 to 9.
    ModelTrasformCreate();
    MyGetBoundingBox(0, AddModel[0].bounds);
    const TQ3BoundingBox& b = AddModel[0].bounds;
    EXPECT_NEAR(b.min.x, 97, 1e-4);
    EXPECT_NEAR(b.max.x, 100, 1e-4);
    EXPECT_NEAR(b.min.y, 200, 1e-4);
    EXPECT_NEAR(b.max.y, 202, 1e-4);
    EXPECT_NEAR(b.min.z, 5, 1e-4);
    EXPECT_NEAR(b.max.z, 9, 1e-4);
}

TEST_F(ModelFilesTest, DocumentModelsAreFoundRelativeThenAbsoluteThenByAsking) {
    const std::string moved = folder_ + "/elsewhere/bridge.3dmf";
    fs::create_directories(folder_ + "/elsewhere");
    fs::copy_file(cube_, moved);
    // One stored reference with the scripted replies and the expected outcome. An alert answer of
    // 1 asks for the file and 2 declines; an empty relinkTo leaves the dialog without an answer,
    // which counts as cancelled.
    struct Case {
        const char* what;
        std::vector<unsigned char> alias;
        std::deque<int16_t> alertAnswers;
        std::string relinkTo;
        bool loaded;
        std::vector<int16_t> alerts;
    };
    // The document moved with its models folder: the relative path finds it.
    std::vector<unsigned char> relative = MakeModelReference(cube_, folder_ + "/job");
    // A reference whose relative path leads nowhere but whose absolute path holds.
    std::vector<unsigned char> absolute = MakeModelReference(moved, folder_ + "/job/models/deeper");
    // The folder "none" is not created, so both the relative and the absolute path fail.
    std::vector<unsigned char> nowhere = MakeModelReference(folder_ + "/none/bridge.3dmf", folder_ + "/job");
    // An alias record from another system: only its name is read.
    std::vector<unsigned char> old(120, 0);
    // The name is stored as a length byte followed by its characters.
    old[50] = 6;
    std::memcpy(&old[51], "Bridge", 6);
    const Case cases[] = {
        {"relative", relative, {}, "", true, {}},
        {"absolute", absolute, {}, "", true, {}},
        {"missing, relinked", nowhere, {1}, moved, true, {131}},
        {"missing, not relinked", nowhere, {2}, "", false, {131, 128}},
        {"old alias, dialog cancelled", old, {1}, "", false, {131, 128}},
    };
    for (const Case& c : cases) {
        DeinizializzaAddModels();
        platform::headless::Alerts().Reset();
        platform::headless::Alerts().answers = c.alertAnswers;
        platform::headless::FileDialogs().Reset();
        if (!c.relinkTo.empty()) platform::headless::FileDialogs().answers.push_back(c.relinkTo);
        std::vector<AddModelT> models(1);
        models[0].alias = c.alias;
        models[0].scale = {1, 1, 1};
        // A box the cube could not have, so that a missing model's kept box can be told from a
        // computed one.
        models[0].bounds = {{7, 8, 9}, {10, 11, 12}, 0};
        SetAddModels(std::move(models));
        // Handing the models over loads nothing yet. LoadAddModels does that and sets the flag
        // even when a file stays missing.
        ASSERT_EQ(AddModelsLoaded, 0) << c.what;
        LoadAddModels();
        EXPECT_EQ(AddModelsLoaded, 1) << c.what;
        EXPECT_EQ(NumAddModel, 1) << c.what;  // a missing model is kept
        EXPECT_EQ(bool(AddModelScenes[0].group), c.loaded) << c.what;
        EXPECT_EQ(platform::headless::Alerts().Ids(), c.alerts) << c.what;
        if (!c.alerts.empty()) {
            EXPECT_EQ(platform::headless::Alerts().shown[0].params[0], c.alias == old ? "Bridge" : "bridge.3dmf")
                << c.what;
        }
        if (!c.loaded) {
            EXPECT_EQ(AddModel[0].alias, c.alias) << c.what;  // the reference stays for the next save
            EXPECT_EQ(AddModel[0].bounds.min.x, 7.0f) << c.what;  // and the stored box
            EXPECT_EQ(platform::headless::Alerts().shown[1].params[0], Str130(30)) << c.what;
        }
        if (!c.relinkTo.empty()) {
            std::string path, name;
            // After relinking, the slot must hold a new reference, or the next opening would ask
            // again.
            ASSERT_TRUE(ResolveModelReference(AddModel[0].alias, ModelBaseFolder(), path, name));
            EXPECT_EQ(fs::path(path), fs::path(moved));
        }
    }
}

TEST_F(ModelFilesTest, TwoMissingModelsInARowEachSaySo) {
    std::vector<AddModelT> models(2);
    models[0].alias = MakeModelReference(folder_ + "/a.3dmf", folder_);
    models[1].alias = MakeModelReference(folder_ + "/b.3dmf", folder_);
    SetAddModels(std::move(models));
    // Taken in turn: 2 declines the search for the first model, 1 closes the notice that follows,
    // then the same for the second.
    platform::headless::Alerts().answers = {2, 1, 2, 1};
    LoadAddModels();
    EXPECT_EQ(NumAddModel, 2);
    EXPECT_EQ(platform::headless::Alerts().Ids(), (std::vector<int16_t>{131, 128, 131, 128}));
    EXPECT_EQ(platform::headless::Alerts().shown[2].params[0], "b.3dmf");
}

// Placement and geometry must move down together, or the third model would be drawn at another's
// place. The freed last slot has to let go of its group.
TEST_F(ModelFilesTest, DeleteMovesTheFollowingModelsDown) {
    Add(cube_);
    Add(cube_);
    Add(cube_);
    AddModel[1].translation.x = 11;
    AddModel[2].translation.x = 22;
    const auto third = AddModelScenes[2].group;
    AddModelDelete(1);
    ASSERT_EQ(NumAddModel, 2);
    EXPECT_EQ(AddModel[1].translation.x, 22);
    EXPECT_EQ(AddModelScenes[1].group, third);
    EXPECT_FALSE(AddModelScenes[2].group);
}

TEST_F(ModelFilesTest, ModelIsDrawnInTheWindowWithTheScene) {
    Add(cube_);
    OpenWindow();
    // The model got the scene's shader and lights when the window was built.
    const auto& g = AddModelScenes[0].group;
    ASSERT_TRUE(g);
    // FindFirst gives an index, so 0 or more means the object is there.
    EXPECT_GE(g->FindFirst(kTypeLight), 0);
    EXPECT_GE(g->FindFirst(kTypeIlluminationShader), 0);
}

TEST_F(ModelFilesTest, AddedModelShowsInTheWindowWhereItsTransformsPutIt) {
    // Seen from above over (1020 N, 2020 E); the cube moved there, ten times its size.
    CameraAbove(1020, 2020, 64);
    OpenWindow();
    const uint32_t empty = Pane(32, 24);
    Add(cube_);
    ASSERT_EQ(NumAddModel, 1);
    AddModel[0].translation = {2015, 1015, 0};  // scene axes: east, north
    // The scaled cube covers 2015 to 2025 east and 1015 to 1025 north, with the camera's point at
    // its middle.
    AddModel[0].scale = {10, 10, 10};
    ModelTrasformCreate();
    UpdateVistaQD3D();
    EXPECT_NE(Pane(32, 24), empty);
    EXPECT_EQ(Pane(32, 24), 0xFFFF0000u);
}

TEST_F(ModelFilesTest, ModelAddedWithTheWindowOpenIsDrawnAtTheNextRedraw) {
    CameraAbove(1020, 2020, 64);
    OpenWindow();
    const uint32_t empty = Pane(32, 24);
    auto big = std::make_shared<TriangleSet>(kTypeTriMesh);
    // The corners are already in scene axes, 2000 to 2040 east and 1000 to 1040 north, so the pad
    // lies under the camera without any placement.
    big->positions = {2000, 1000, 5, 2040, 1000, 5, 2000, 1040, 5, 2040, 1040, 5};
    big->indices = {0, 1, 2, 1, 3, 2};
    big->attributes = std::make_shared<AttributeSet>();
    big->attributes->hasDiffuse = true;
    big->attributes->diffuse = {1, 0, 0};
    {
        // The inner block closes the stream, so the file is complete on disk before Add reads it.
        std::ofstream out(folder_ + "/job/pad.3dmf", std::ios::binary);
        MetafileWriter w(MetafileWriter::Form::kBinary, [&](const uint8_t* b, size_t n) {
            out.write(reinterpret_cast<const char*>(b), std::streamsize(n));
            return true;
        });
        w.Write(*big);
        w.Finish();
    }
    Add(folder_ + "/job/pad.3dmf");
    ASSERT_EQ(NumAddModel, 1);
    UpdateVistaQD3D();
    EXPECT_EQ(Pane(32, 24), 0xFFFF0000u);
    EXPECT_NE(Pane(32, 24), empty);
}
