// The picture decoder and writer against pict_fixture.py, which makes and
// reads pictures from the format's byte tables, apart from our code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/pict.h"

namespace {

using namespace platform;

// Gives an empty vector if the file cannot be opened.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> b = ReadBytes(path);
    return std::string(b.begin(), b.end());
}

// The pixels the script prints, "W H" then rows of RRGGBB; empty for "none".
Bitmap ParsePixels(std::istream& in) {
    std::string first;
    in >> first;
    // The empty bitmap has width 0, which callers take as the sign that nothing is drawable.
    if (first == "none" || first.empty()) return Bitmap();
    const int w = std::stoi(first);
    int h = 0;
    in >> h;
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::string word;
            in >> word;
            // The script prints no alpha, so it is added as opaque: "FF0000" becomes 0xFFFF0000.
            b.Set(x, y, 0xFF000000u | uint32_t(std::stoul(word, nullptr, 16)));
        }
    return b;
}

// The first pixel that differs, "" when none.
std::string FirstDifference(const Bitmap& a, const Bitmap& b) {
    // Sizes come first, so that the loops below stay inside both bitmaps.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return std::to_string(a.Width()) + "x" + std::to_string(a.Height()) + " vs " +
               std::to_string(b.Width()) + "x" + std::to_string(b.Height());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Row(y)[x] != b.Row(y)[x]) {
                char s[80];
                std::snprintf(s, sizeof s, "(%d, %d): %08X vs %08X", x, y, a.Row(y)[x], b.Row(y)[x]);
                return s;
            }
    return "";
}

class PictFixtureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp still runs TearDown, which then finds folder_ empty and has nothing to
        // remove.
        if (std::system("python3 -c pass > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
        folder_ = MakePrivateTempFolder();
    }
    void TearDown() override {
        if (!folder_.empty()) RemoveFolder(folder_);
    }
    // Runs the script with args; its output.
    std::string Run(const std::string& args) {
        const std::string out = folder_ + "/out.txt";
        // Error output goes into the same file, so a Python traceback appears in the failure
        // message. The quotes keep paths with spaces whole.
        const int rc = std::system(("python3 '" + script_ + "' " + args + " > '" + out + "' 2>&1").c_str());
        const std::string text = ReadText(out);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_EQ(rc, 0) << text;
        return text;
    }
    std::string folder_;
    // The script is looked for beside this source file, so the source tree must be present at run
    // time.
    const std::string script_ =
        (std::filesystem::path(__FILE__).parent_path() / "pict_fixture.py").string();
};

TEST_F(PictFixtureTest, EveryFormOfTheScriptDecodesPixelForPixel) {
    std::istringstream forms(Run("forms"));
    int count = 0;
    for (std::string form; forms >> form; ++count) {
        const std::string path = folder_ + "/" + form + ".pict";
        // One call does both halves: it writes the picture to path and prints the pixels that
        // picture should give.
        std::istringstream shown(Run("write " + form + " '" + path + "'"));
        const Bitmap expected = ParsePixels(shown);
        const std::vector<uint8_t> bytes = ReadBytes(path);
        const auto decoded = DecodePict(bytes.data(), bytes.size());
        if (expected.Width() == 0) {
            EXPECT_FALSE(decoded) << form << ": nothing drawable, the placeholder";
            continue;
        }
        ASSERT_TRUE(decoded) << form;
        EXPECT_EQ(FirstDifference(decoded->pixels, expected), "") << form;
    }
    // Without the count, a script that listed too few forms, or none, would pass unnoticed.
    EXPECT_EQ(count, 17);
}

TEST_F(PictFixtureTest, OurPicturesReadByTheScript) {
    // Bounds read top, left, bottom, right, and rowBytes is four times the width. Widths 62 and 63
    // give 248 and 252, on either side of the change in count size. At 4001 the second strip
    // starts at column 4000 and is one pixel wide, so its rowBytes is 4.
    struct Case {
        int w, h;
        double ppi;
        const char* ops;  // the pixel opcode lines' bounds
    } cases[] = {
        {1, 1, 72, "bounds 0 0 1 1 rowBytes 4"},            // raw rows
        {62, 3, 300, "bounds 0 0 3 62 rowBytes 248"},       // 8-bit counts
        {63, 2, 150, "bounds 0 0 2 63 rowBytes 252"},       // 16-bit counts
        {4001, 2, 96, "bounds 0 4000 2 4001 rowBytes 4"},   // the second strip
    };
    for (const Case& c : cases) {
        Bitmap b(c.w, c.h);
        // The colour varies with both x and y and differs between channels, so shifted rows or
        // swapped channels show up.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                b.Set(x, y, 0xFF000000u | uint32_t((x * 7) & 255) << 16 | uint32_t((y * 50 + x / 9) & 255) << 8 |
                                uint32_t((x * y) & 255));
        const std::string path = folder_ + "/ours.pict";
        // The last argument is the transfer mode, looked for below as "mode 36".
        const std::vector<uint8_t> pict = WritePixelPict(b, c.ppi, c.ppi, 36);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(pict.data()),
                                                    std::streamsize(pict.size()));
        const std::string text = Run("decode '" + path + "'");
        char header[64];
        // The frame puts height before width, unlike the Bitmap constructor.
        std::snprintf(header, sizeof header, "frame 0 0 %d %d\nheader -2 %g %g\n", c.h, c.w, c.ppi, c.ppi);
        EXPECT_EQ(text.rfind(header, 0), 0u) << text.substr(0, 200);
        EXPECT_NE(text.find(c.ops), std::string::npos) << c.w;
        EXPECT_NE(text.find("packType 4 size 32 cmp 3 mode 36"), std::string::npos) << c.w;
        // The pixels of the whole picture follow the last pixel opcode line. A picture in two
        // strips has two such lines, hence the search from the end; getline then drops the rest of
        // that line so that ParsePixels starts at the size.
        std::istringstream in(text.substr(text.rfind("op 009A")));
        std::string line;
        std::getline(in, line);
        EXPECT_EQ(FirstDifference(ParsePixels(in), b), "") << c.w;
    }
}

}  // namespace
