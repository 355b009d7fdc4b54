/*
 * Checks how the help service picks a help file and opens topics in it. The fixture makes a
 * program folder and an install folder with a Bin subfolder inside a temporary directory. It
 * points the program directory at the first folder and, when a test asks for it, points the
 * registry's install directory at the second. Tests then drop files into either folder to steer
 * SetupHelpFile. A recording engine stands in for the help engine, so each ShowHelpContext call
 * can be checked for the engine kind, window, file, command and topic it passed on.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RecordingHelpEngine.h"
#include "TestGuards.h"
#include "services/HelpEngine.h"
#include "services/HelpService.h"
#include "services/RegEntry.h"
#include "services/modStringRes.h"

namespace quorbel {
namespace {

using test::RecordingHelpEngine;

class HelpServiceTest : public ::testing::Test {
  protected:
    HelpServiceTest() {
        programDir_ = dir_.filePath("program").toStdString();
        installDir_ = dir_.filePath("install").toStdString();
        binDir_ = installDir_ + "/Bin";
        QDir().mkpath(QString::fromStdString(programDir_));
        QDir().mkpath(QString::fromStdString(binDir_));
        SetProgramDirectory(programDir_);
        SetAppHelpFile("");
        standIn_.emplace(test::standInHelp(engine_));
    }
    ~HelpServiceTest() override {
        standIn_.reset();
        SetAppHelpFile("");
        SetProgramDirectory("");
    }

    // Writes the install directory where SetupHelpFile looks for it. Without this call the bin
    // folder cannot be read, which ends the search once a place in that folder is reached, as the
    // second test shows.
    void givenHostInstallDirectory() {
        RegEntry reg;
        reg.CreateKey("Halvane\\Settings");
        reg.SetString("InstallDirectory", installDir_);
    }
    // Creates an empty file, because only the presence of a candidate matters, not its content.
    void givenFile(const std::string& path) {
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    test::TemporaryRegistry registry_;
    QTemporaryDir dir_;
    std::string programDir_, installDir_, binDir_;
    std::shared_ptr<RecordingHelpEngine> engine_ = std::make_shared<RecordingHelpEngine>();
    // Engaged while the test's engine replaces the registered one; resetting it hands requests
    // back to whatever engine the class registry provides.
    std::optional<ClassRegistry::Replacement> standIn_;
};

// The cases pin down the search order for language 1031 against the default language. HTML help
// (.chm) comes before classic help (.hlp), the selected language before the default one within
// each kind, and the program folder before the bin folder for each name. Names with another suffix
// or base never match.
TEST_F(HelpServiceTest, shouldTakeTheFirstExistingCandidateInItsOrder) {
    givenHostInstallDirectory();
    struct Case {
        std::vector<std::string> files;  // "P" or "B" folder followed by the name
        std::string expected;            // empty: none found
    };
    const std::vector<Case> cases = {
        {{"PDEUHV.chm", "BDEUHV.chm", "PENUHV.chm", "PDEUHV.hlp"}, "PDEUHV.chm"},
        {{"BDEUHV.chm", "PENUHV.chm"}, "BDEUHV.chm"},
        {{"PENUHV.chm", "BENUHV.chm", "PDEUHV.hlp"}, "PENUHV.chm"},
        // The default language's HTML help wins over the selected language's classic help.
        {{"BENUHV.chm", "PDEUHV.hlp"}, "BENUHV.chm"},
        {{"BDEUHV.hlp", "PENUHV.hlp"}, "BDEUHV.hlp"},
        {{"BENUHV.hlp", "PENUHV.hlp"}, "PENUHV.hlp"},
        {{"BENUHV.hlp"}, "BENUHV.hlp"},
        {{"PDEUXX.chm", "PDEUHV.txt"}, ""},
    };
    for (const auto& c : cases) {
        // Each case starts from empty folders, so no file of an earlier case is found.
        QDir(QString::fromStdString(programDir_)).removeRecursively();
        QDir(QString::fromStdString(binDir_)).removeRecursively();
        QDir().mkpath(QString::fromStdString(programDir_));
        QDir().mkpath(QString::fromStdString(binDir_));
        for (const auto& f : c.files)
            givenFile((f[0] == 'P' ? programDir_ : binDir_) + "/" + f.substr(1));
        // A known value before the search shows that a failed search returns false and leaves the
        // previous help file in place, as the empty-expected case checks.
        SetAppHelpFile("previous.hlp");

        bool found = SetupHelpFile(1031, "HV");
        // Builds the full expected path with the same folder-letter convention as the file list.
        std::string expected = c.expected.empty() ? "previous.hlp"
                                                  : (c.expected[0] == 'P' ? programDir_ : binDir_) +
                                                        "/" + c.expected.substr(1);
        EXPECT_EQ(found, !c.expected.empty()) << c.expected;
        EXPECT_EQ(GetAppHelpFile(), expected);
    }
}

TEST_F(HelpServiceTest, shouldEndTheSearchWithFalseWhenTheBinFolderCannotBeRead) {
    // No "Halvane\Settings" key: a file in the first place is still found, since the bin folder
    // is needed only from the second place on; any later place ends the search.
    givenFile(programDir_ + "/ENUHV.hlp");
    // The classic file is never reached, because the places before it include the bin folder,
    // which cannot be read; the call fails and the help file stays empty.
    EXPECT_FALSE(SetupHelpFile(1033, "HV"));
    EXPECT_EQ(GetAppHelpFile(), "");

    givenFile(programDir_ + "/ENUHV.chm");
    EXPECT_TRUE(SetupHelpFile(1033, "HV"));
    EXPECT_EQ(GetAppHelpFile(), programDir_ + "/ENUHV.chm");
}

// With no help file set the call returns 0 and reaches no engine. The suffix test ignores case, so
// .CHM selects the HTML engine, whose result comes back unchanged. The .hlp file selects the
// classic engine with a context command and accepts a null window.
TEST_F(HelpServiceTest, shouldOpenTopicsWithTheEngineOfTheFileKind) {
    int window = 0;
    EXPECT_EQ(ShowHelpContext(&window, 7009), 0);
    EXPECT_TRUE(engine_->calls.empty());

    SetAppHelpFile("/opt/help/DEUHV.CHM");
    EXPECT_TRUE(IsHtmlHelpFile());
    engine_->htmlResult = 4711;
    EXPECT_EQ(ShowHelpContext(&window, 7009), 4711);

    SetAppHelpFile("/opt/help/DEUHV.hlp");
    EXPECT_FALSE(IsHtmlHelpFile());
    EXPECT_EQ(ShowHelpContext(nullptr, 12000), 1);

    // Exactly two recorded calls confirm that the first call, made without a help file, reached no
    // engine.
    ASSERT_EQ(engine_->calls.size(), 2u);
    EXPECT_EQ(engine_->calls[0].engine, "html");
    EXPECT_EQ(engine_->calls[0].window, &window);
    EXPECT_EQ(engine_->calls[0].file, "/opt/help/DEUHV.CHM");
    EXPECT_EQ(engine_->calls[0].command, "15");
    EXPECT_EQ(engine_->calls[0].contextId, 7009);
    EXPECT_EQ(engine_->calls[1].engine, "classic");
    EXPECT_EQ(engine_->calls[1].window, nullptr);
    EXPECT_EQ(engine_->calls[1].command, "context");
    EXPECT_EQ(engine_->calls[1].contextId, 12000);
}

TEST_F(HelpServiceTest, shouldUseTheStandInOverTheRegisteredEngineMadeOnce) {
    auto standard = std::make_shared<RecordingHelpEngine>();
    int made = 0;
    ClassRegistry::instance().registerPart<HelpEngine>(HelpEngine::PartName,
                                                       ClassRegistry::single<HelpEngine>([&] {
                                                           ++made;
                                                           return standard;
                                                       }));
    SetAppHelpFile("/opt/help/ENUHV.chm");

    ShowHelpContext(nullptr, 7001);  // the test's stand-in is in place
    standIn_.reset();
    ShowHelpContext(nullptr, 7002);
    ShowHelpContext(nullptr, 7003);
    standIn_.emplace(test::standInHelp(engine_));
    ShowHelpContext(nullptr, 7004);
    // Removes the registration before the assertions, since a failing ASSERT would return early
    // and leave it registered for later tests.
    ClassRegistry::instance().unregisterClass(HelpEngine::PartName);

    ASSERT_EQ(engine_->calls.size(), 2u);
    EXPECT_EQ(engine_->calls[0].contextId, 7001);
    EXPECT_EQ(engine_->calls[1].contextId, 7004);
    ASSERT_EQ(standard->calls.size(), 2u);
    EXPECT_EQ(standard->calls[0].contextId, 7002);
    EXPECT_EQ(standard->calls[1].contextId, 7003);
    EXPECT_EQ(made, 1);  // made once, kept for later requests
}

// Only the last four characters are compared, ignoring case. "chm" is too short, "a.chm.hlp" and
// "a.chmx" end differently, and a bare ".chm" counts.
TEST_F(HelpServiceTest, shouldRecogniseHtmlHelpByItsLastFourCharacters) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {"a.chm", true},      {"a.Chm", true},  {".chm", true}, {"chm", false},
        {"a.chm.hlp", false}, {"a.hlp", false}, {"", false},    {"a.chmx", false}};
    for (auto [path, html] : cases) {
        SetAppHelpFile(path);
        EXPECT_EQ(IsHtmlHelpFile(), html) << path;
    }
}

}  // namespace
}  // namespace quorbel
