// Shared by the export tests: a small model, files in a private folder, the
// outside readers of tests/files/export_check.py, and a write that fails.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/headless/headless_alerts.h"
#include "platform/headless/headless_file_dialogs.h"
#include "tests/support/survey_fixture.h"
#include "terrain/view_state.h"

namespace export_test {

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Fixed point with 13 (or d) decimals by the standard library, for expected values.
inline std::string F(double v, int d = 13) {
    char buf[400];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, d).ptr);
}

// Debian's python, where python3-ezdxf lies, before any other on the path.
inline std::string Python() { return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

inline bool Has(const std::string& probe) { return std::system((probe + " > /dev/null 2>&1").c_str()) == 0; }
inline bool HasPython() { return Has(Python() + " -c pass"); }
inline bool HasEzdxf() { return Has(Python() + " -c 'import ezdxf'"); }
inline bool HasOgr() { return Has("ogrinfo --version"); }

inline std::string Script() {
    return (std::filesystem::path(__FILE__).parent_path() / "export_check.py").string();
}

// The output of export_check.py with its arguments; rc its exit status.
inline std::string Check(const std::string& args, int* rc = nullptr) {
    const std::string out = platform::MakePrivateTempFolder();
    const int r = std::system((Python() + " '" + Script() + "' " + args + " > '" + out + "/o' 2>&1").c_str());
    std::string text = ReadText(out + "/o");
    platform::RemoveFolder(out);
    if (rc) *rc = r;
    return text;
}

inline std::vector<std::string> Lines(const std::string& text, char end = '\n') {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line, end)) lines.push_back(line);
    return lines;
}

// True when the report holds this line.
inline bool HasLine(const std::string& report, const std::string& line) {
    for (const auto& l : Lines(report))
        if (l == line) return true;
    return false;
}

// Writes beyond limit bytes fail while it lives (the size limit stands in for a full disk).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_;
        small.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        ::signal(SIGXFSZ, handler_);
    }

private:
    rlimit old_{};
    sighandler_t handler_;
};

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        survey_fixture::ResetAll();
        SetDocumentName("Site");
        xfoglio[0] = 0, yfoglio[0] = 0, xfinefoglio[0] = 297, yfinefoglio[0] = 210;
        platform::headless::Alerts().Reset();
        platform::headless::FileDialogs().Reset();
        folder_ = platform::MakePrivateTempFolder();
    }
    void TearDown() override {
        platform::RemoveFolder(folder_);
        ResetShellGlobals();
    }
    std::string File(const std::string& name) const { return folder_ + "/" + name; }
    // The dialog's next answer.
    void Answer(const std::string& path) { platform::headless::FileDialogs().answers.push_back(path); }

    // Four points on a 10 m square, two triangles; surface 2 ten metres above.
    void SquareModel() {
        survey_fixture::AddPoint(0, 0, 10.0f, 20.0f);
        survey_fixture::AddPoint(10, 0, 11.0f, 21.0f);
        survey_fixture::AddPoint(10, 10, 12.0f, 22.0f);
        survey_fixture::AddPoint(0, 10, 13.5f, 23.5f);
        survey_fixture::BuildModel({{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 3}});
        ASSERT_EQ(NumTriangoli, 2);
    }

    std::string folder_;
};

}  // namespace export_test
