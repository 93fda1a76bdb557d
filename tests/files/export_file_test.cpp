/*
 * Checks the path shared by the exports: choose a file, write, then replace the target or leave it
 * alone. Answer queues the reply of the file dialog, RunExport or a whole export command runs, and
 * the test looks at the folder, the recorded alerts and the global uscita. Counting the folder's
 * entries shows whether a temporary file was left behind.
 */
#include "files/export_file.h"

#include <sys/xattr.h>

#include "files/dxf3d_export.h"
#include "files/files_resources.h"
#include "files/gdl_export.h"
#include "files/text_report.h"
#include "foundation/field_codec.h"
#include "foundation/foundation_resources.h"
#include "platform/headless/headless_system.h"
#include "tests/files/export_test_support.h"

using namespace export_test;

namespace {

// A missing attribute gives an empty string, and so does one longer than the 16-byte buffer,
// because getxattr then fails.
std::string Attribute(const std::string& path, const char* name) {
    char buf[16];
    const ssize_t n = ::getxattr(path.c_str(), name, buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

size_t FilesIn(const std::string& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

class ExportFileTest : public ExportTest {};

// An existing file is replaced, and gets the export's type and creator.
TEST_F(ExportFileTest, ReplacesTheFileAndSetsTypeAndCreator) {
    const std::string path = File("a.txt");
    // The old content is much longer than the new, so any remainder of it would show up in the
    // comparison.
    WriteText(path, std::string(5000, 'x'));
    ExportFileRequest r;
    r.titleItem = kStrExportTextTitle;
    r.suggestedName = "a.txt";
    Answer(path);
    EXPECT_TRUE(RunExport(r, [] {
        ExportText out;
        out.Line("new");
    }));
    EXPECT_EQ(ReadText(path), "new\r");
    EXPECT_EQ(Attribute(path, "user.kelvoc.type"), "TEXT");
    EXPECT_EQ(Attribute(path, "user.kelvoc.creator"), "ttxt");
    EXPECT_EQ(FilesIn(folder_), 1u);
    const auto& cursors = platform::headless::System().cursors;
    ASSERT_GE(cursors.size(), 2u);
    EXPECT_EQ(cursors.back(), platform::kArrowCursor);
}

// A write that fails half way: one alert, the old file untouched, no
// temporary file left; for every export on this path.
TEST_F(ExportFileTest, FailedWriteKeepsTheOldFile) {
    survey_fixture::ResetAll(20000);
    SetDocumentName("Site");
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 60; ++j) survey_fixture::AddPoint(i * 10.0 + j * 0.37, j * 10.0 + i * 0.21, float(i + j));
    survey_fixture::Triangulate(TriangulationPath::kIndexed);
    // The survey has to be large enough for each export to outgrow the 100000-byte limit below; a
    // smaller one would be written without an error.
    ASSERT_GT(NumTriangoli, 6000);
    struct Case {
        const char* name;
        bool (*run)();
    } cases[] = {
        {"3D faces", [] { return FaiDXF(0); }},
        {"3D polylines", [] { return FaiDXF(1); }},
        {"GDL", FaiGDL},
        {"text report", EsportaTesto},
    };
    const std::string path = File("old.out");
    const std::string old = "the old file\r";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(path, old);
        platform::headless::Alerts().Reset();
        Answer(path);
        bool ok;
        {
            // The limit holds for this block only, so reading the result and writing the next
            // case's old file happen without it.
            FileSizeLimit limit(100000);
            ok = c.run();
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(platform::headless::Alerts().Ids(), std::vector<int16_t>{kAlertFileError});
        EXPECT_EQ(ReadText(path), old);
        EXPECT_EQ(FilesIn(folder_), 1u);
    }
}

// Cancel, or no file dialogs at all: nothing is written, no alert.
TEST_F(ExportFileTest, NoFileChosenWritesNothing) {
    ExportFileRequest r;
    r.titleItem = kStrExportTextTitle;
    bool ran = false;
    // No answer is queued, which counts as Cancel. The second call has an answer waiting but no
    // file dialogs to give it, so the count of dialogs shown stays at one.
    EXPECT_FALSE(RunExport(r, [&] { ran = true; }));
    gNavServicesExists = 0;
    Answer(File("x.txt"));
    EXPECT_FALSE(RunExport(r, [&] { ran = true; }));
    gNavServicesExists = 1;
    EXPECT_FALSE(ran);
    EXPECT_EQ(uscita, 1);
    EXPECT_EQ(platform::headless::FileDialogs().shown.size(), 1u);
    EXPECT_EQ(FilesIn(folder_), 0u);
    EXPECT_TRUE(platform::headless::Alerts().Ids().empty());
}

// A folder that cannot be written: the alert, and no file.
TEST_F(ExportFileTest, UnwritableFolderIsAlerted) {
    ExportFileRequest r;
    r.titleItem = kStrExportTextTitle;
    // The parent folder does not exist, so the file cannot be created.
    Answer(File("missing/x.txt"));
    EXPECT_FALSE(RunExport(r, [] {}));
    EXPECT_EQ(platform::headless::Alerts().Ids().size(), 1u);
    EXPECT_EQ(uscita, 1);
}

// A document still bearing the untitled name, compared without regard to case, yields the bare
// extension; any other name is put in front of it, accented letters included.
TEST_F(ExportFileTest, SuggestedNames) {
    struct Case {
        const char* nomed;
        const char* untitled;
        const char* expected;
    } cases[] = {
        {"Site", "Untitled", "Site.gdl"},
        {"Untitled", "Untitled", ".gdl"},
        {"untitled", "Untitled", ".gdl"},
        {"Brücke", "Untitled", "Brücke.gdl"},
    };
    for (const Case& c : cases) {
        SetDocumentName(c.nomed);
        EXPECT_EQ(SuggestedExportName(PStr255(c.untitled), ".gdl"), c.expected) << c.nomed;
    }
}

}  // namespace
