/*
 * Checks the built-in help viewer against the real compiled help files. The fixture gives the help
 * service a HelpEngineChm whose desktop hook names no viewer, so ShowHelpContext falls back to the
 * engine's own HelpViewer window. The tests then read the browser and the contents tree that
 * window shows. linkPosition finds where a link sits on screen so a test can click it as an
 * operator would, and the tests save screenshots of the viewer under help-shots beside the test
 * program.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <optional>

#include "HelpTestSupport.h"
#include "help/HelpEngineChm.h"
#include "help/HelpViewer.h"
#include "services/HelpService.h"

namespace quorbel::test {
namespace {

// Where the text of a link lies in the browser, for a real click on it.
QPoint linkPosition(QTextBrowser* browser, const QString& href) {
    // Walks every fragment of every block. A fragment is a run of text with one format, so a
    // link's anchor href is carried on its fragment.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(browser->document());
            // Aims at the middle of the fragment so the click lands inside the link text, not on
            // its edge.
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            return browser->cursorRect(cursor).center();
        }
    // (-1, -1) means no fragment has that href; callers assert that x is not negative.
    return {-1, -1};
}

// Opens the real English help file at the sphere dialog's topic through the help service, as
// the dialog's Help button does on a desktop without a viewer of its own.
class HelpViewerTest : public ::testing::Test {
  protected:
    HelpViewerTest() {
        HelpEngineChm::Desktop noDesktopViewer;
        // An empty entry names no desktop viewer.
        noDesktopViewer.viewerEntry = [] { return QString(); };
        engine = std::make_shared<HelpEngineChm>(noDesktopViewer);
        // The replacement is held in an optional so the destructor can undo it before it clears
        // the help file.
        standIn_.emplace(standInHelp(engine));
        SetAppHelpFile(builtHelpFile("ENU").toStdString());
    }
    ~HelpViewerTest() override {
        // Deletes the viewer window the engine created, before the help-engine replacement is
        // undone.
        delete engine->viewer();
        standIn_.reset();
        SetAppHelpFile("");
    }

    std::shared_ptr<HelpEngineChm> engine;
    std::optional<ClassRegistry::Replacement> standIn_;
};

TEST_F(HelpViewerTest, showsTheTopicWithItsPicturesContentsAndWorkingLinks) {
    ASSERT_EQ(ShowHelpContext(nullptr, 7007), 1);
    HelpViewer* viewer = engine->viewer();
    ASSERT_NE(viewer, nullptr);
    // Waits until the window is exposed, so the positions of links and contents items used below
    // are real.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    auto* browser = viewer->findChild<QTextBrowser*>("browser");
    auto* contents = viewer->findChild<QTreeWidget*>("treeContents");

    EXPECT_EQ(viewer->currentTopic(), "/FormConstructSphere.htm");
    EXPECT_EQ(viewer->windowTitle(), "Quorbel Help");
    const QString text = browser->toPlainText();
    EXPECT_TRUE(text.contains("Construct Sphere") && text.contains("Use the last 4 points"))
        << text.left(200).toStdString();
    // The pictures come out of the help file.
    const QVariant icon = browser->document()->resource(QTextDocument::ImageResource,
                                                        HelpViewer::topicUrl("/icons/G7.png"));
    EXPECT_FALSE(icon.value<QImage>().isNull());
    // The contents list every page, and mark the one shown.
    int entries = 0;
    // Counts items at every depth of the tree. The 14 are the 12 pages of helpTopics plus the
    // start and overview pages.
    for (QTreeWidgetItemIterator it(contents); *it; ++it) ++entries;
    EXPECT_EQ(entries, 14);
    ASSERT_NE(contents->currentItem(), nullptr);
    EXPECT_EQ(contents->currentItem()->text(0), "Construct Sphere");

    QDir(QCoreApplication::applicationDirPath()).mkpath("help-shots");
    viewer->grab().save(QCoreApplication::applicationDirPath() + "/help-shots/viewer-sphere.png");

    // A click on a link opens its page in the viewer.
    const QPoint link = linkPosition(browser, "FormSelectFeature.htm");
    ASSERT_GE(link.x(), 0);
    // A real mouse click on the viewport, so the browser's own anchor handling has to open the
    // page.
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, link);
    EXPECT_EQ(viewer->currentTopic(), "/FormSelectFeature.htm");
    // The contents selection follows navigation by link as well.
    EXPECT_EQ(contents->currentItem()->text(0), "Select Feature");
    viewer->grab().save(QCoreApplication::applicationDirPath() + "/help-shots/viewer-select.png");

    // A click on a contents entry opens its page.
    const QList<QTreeWidgetItem*> report =
        contents->findItems("Inspection Report", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(report.size(), 1);
    const QRect entry = contents->visualItemRect(report.front());
    QTest::mouseClick(contents->viewport(), Qt::LeftButton, {}, entry.center());
    EXPECT_EQ(viewer->currentTopic(), "/FormInspectionRpt.htm");
    EXPECT_TRUE(browser->toPlainText().contains("Nominals and Tolerances page"));

    // The next request reuses the window.
    ASSERT_EQ(ShowHelpContext(nullptr, 7010), 1);
    EXPECT_EQ(engine->viewer(), viewer);
    EXPECT_EQ(viewer->currentTopic(), "/FormSelectSWP.htm");
}

TEST_F(HelpViewerTest, showsGermanPagesWithTheirOwnLetters) {
    // Replaces the English file the fixture set; the destructor clears it either way.
    SetAppHelpFile(builtHelpFile("DEU").toStdString());
    ASSERT_EQ(ShowHelpContext(nullptr, 7006), 1);
    HelpViewer* viewer = engine->viewer();
    ASSERT_NE(viewer, nullptr);
    auto* browser = viewer->findChild<QTextBrowser*>("browser");
    const QString text = browser->toPlainText();
    // This text contains ö, so a page decoded with the wrong encoding fails the check.
    EXPECT_TRUE(text.contains("Schnittpunkt zweier Kreisbögen")) << text.left(300).toStdString();
    EXPECT_TRUE(text.contains("Projektion eines Punktes auf eine Ebene"));
    auto* contents = viewer->findChild<QTreeWidget*>("treeContents");
    ASSERT_NE(contents->currentItem(), nullptr);
    EXPECT_EQ(contents->currentItem()->text(0), "Punkt konstruieren");
    EXPECT_EQ(viewer->windowTitle(), "Quorbel-Hilfe");
    // Waits for the window to be exposed before grabbing it, so the screenshot shows its drawn
    // contents.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    viewer->grab().save(QCoreApplication::applicationDirPath() +
                        "/help-shots/viewer-point-DEU.png");
}

}  // namespace
}  // namespace quorbel::test
