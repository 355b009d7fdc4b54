/*
 * Tests how the CHM help engine shows a context's topic. DesktopViewerCommand turns a desktop
 * entry name, a help file and a page into a viewer program with its arguments, or returns nothing
 * when that viewer cannot open a page. The fixture builds engines whose Desktop hooks report a
 * chosen viewer entry, record each start request and return a chosen outcome. Tests can then check
 * whether the engine used a desktop viewer, fell back to its own HelpViewer window, or refused the
 * request.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include "HelpTestSupport.h"
#include "help/DesktopChmViewer.h"
#include "help/HelpEngineChm.h"
#include "help/HelpViewer.h"
#include "services/HelpService.h"

namespace quorbel::test {
namespace {

TEST(DesktopChmViewerTest, pointsTheKnownViewersAtThePage) {
    struct Case {
        const char* entry;
        const char* program;  // null: the viewer cannot be pointed at a page
        QStringList arguments;
    };
    // The two known viewers take the page in different ways: xchm as a URL fragment after the
    // file, kchmviewer as -showPage followed by the page and then the file path.
    const Case cases[] = {
        {"xchm.desktop", "xchm", {"file:/opt/q/ENUHV.chm#xchm:/FormSelectSWP.htm"}},
        {"org.kde.kchmviewer.desktop",
         "kchmviewer",
         {"-showPage", "/FormSelectSWP.htm", "/opt/q/ENUHV.chm"}},
        {"okularApplication_chm.desktop", nullptr, {}},
        {"", nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const auto command =
            DesktopViewerCommand(c.entry, "/opt/q/ENUHV.chm", "/FormSelectSWP.htm");
        // The optional must be empty exactly for the cases that have no program.
        ASSERT_EQ(command.has_value(), c.program != nullptr);
        if (command) {
            EXPECT_EQ(command->program, c.program);
            EXPECT_EQ(command->arguments, c.arguments);
        }
    }
}

class HelpEngineChmTest : public ::testing::Test {
  protected:
    // Deletes every HelpViewer window a test's engine left open, finding them by object name among
    // the top-level widgets, so windows do not pile up between tests.
    ~HelpEngineChmTest() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "HelpViewer")
                delete w;
    }

    HelpEngineChm engineWithViewer(QString entry, bool starts = true) {
        HelpEngineChm::Desktop desktop;
        desktop.viewerEntry = [entry] { return entry; };
        // Records each command and reports the chosen outcome, so a failed launch can be simulated
        // without starting any program.
        desktop.start = [this, starts](const ViewerCommand& command) {
            started.push_back(command);
            return starts;
        };
        return HelpEngineChm(desktop);
    }

    std::vector<ViewerCommand> started;
    const std::string english = builtHelpFile("ENU").toStdString();
};

TEST_F(HelpEngineChmTest, startsTheDesktopViewerAtTheTopicOfTheContextId) {
    HelpEngineChm engine = engineWithViewer("xchm.desktop");
    EXPECT_EQ(engine.htmlHelp(nullptr, english, HelpEngine::HtmlHelpContext, 7010), 1);
    // An ID the context map lacks opens the start page.
    EXPECT_EQ(engine.htmlHelp(nullptr, english, HelpEngine::HtmlHelpContext, 4711), 1);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].arguments.join(" ").toStdString(),
              "file:" + english + "#xchm:/FormSelectSWP.htm");
    EXPECT_EQ(started[1].arguments.join(" ").toStdString(), "file:" + english + "#xchm:/index.htm");
    // A desktop viewer started, so no built-in window was created.
    EXPECT_EQ(engine.viewer(), nullptr);
}

TEST_F(HelpEngineChmTest, fallsBackToTheBuiltInViewerWhenNoDesktopViewerCanShowThePage) {
    // An empty entry means there is no desktop viewer, and xchm.desktop with a failing start means
    // the launch failed. Both must end in the built-in viewer.
    for (auto [entry, starts] : {std::pair{"", true}, std::pair{"xchm.desktop", false}}) {
        HelpEngineChm engine = engineWithViewer(entry, starts);
        EXPECT_EQ(engine.htmlHelp(nullptr, english, HelpEngine::HtmlHelpContext, 7002), 1);
        ASSERT_NE(engine.viewer(), nullptr);
        EXPECT_TRUE(engine.viewer()->isVisible());
        EXPECT_EQ(engine.viewer()->currentTopic(), "/FormConstructCylinder.htm");
    }
}

TEST_F(HelpEngineChmTest, refusesWhatItCannotShow) {
    HelpEngineChm engine = engineWithViewer("");
    QTemporaryDir dir;
    const std::string notHelp = dir.filePath("ENUHV.chm").toStdString();
    // dir.filePath only builds a path and creates no file, so the reader cannot open it and the
    // engine returns 0.
    EXPECT_EQ(engine.htmlHelp(nullptr, notHelp, HelpEngine::HtmlHelpContext, 7002), 0);
    EXPECT_EQ(engine.htmlHelp(nullptr, english, 1, 7002), 0);  // not "show a context's topic"
    EXPECT_EQ(engine.viewer(), nullptr);
    // Neither refused request tried to start a desktop viewer.
    EXPECT_TRUE(started.empty());
}

}  // namespace
}  // namespace quorbel::test
