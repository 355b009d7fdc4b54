/*
 * Checks the compiled help files the build produces and the reader that opens them. A
 * parameterized fixture runs the same three checks once per language: every context ID in
 * helpTopics resolves to its page, and that page's title matches the dialog caption read from the
 * string resources in that language; the file names its start page and contents; and each local
 * link or picture on every contents page is present in the file. Separate tests show that a file
 * that is not compiled help, or a missing file, stays closed and answers every lookup empty, and
 * that ParseContents flattens a nested sitemap into entries with depths.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <map>
#include <string>

#include "HelpTestSupport.h"
#include "help/ChmContents.h"
#include "help/ChmFile.h"
#include "services/modStringRes.h"

namespace quorbel::test {
namespace {

class BuiltHelpFileTest : public ::testing::TestWithParam<const char*> {
  protected:
    // Each test reads captions with GetResString, so the string resources are enabled and switched
    // to the help file's language here. TearDown releases them again.
    void SetUp() override {
        SetProgramDirectory("");
        EnableStrings();
        // A host language of each help file's language.
        static const std::map<std::string, int32_t> lcids = {
            {"ENU", 1033}, {"DEU", 1031}, {"FRA", 1036}, {"ITA", 1040},
            {"ESP", 1034}, {"JPN", 1041}, {"CHS", 2052}};
        // at() throws for a language code missing from the map, so any language added to
        // INSTANTIATE_TEST_SUITE_P needs an entry here too.
        int32_t lcid = lcids.at(GetParam());
        SelectStringLanguage(lcid);
    }
    void TearDown() override { ReleaseStrings(); }

    static QString titleOf(const QByteArray& page) {
        // The greedy (.*) runs from the first <title> to the last </title>. Because . does not
        // cross a line break by default, a title split over lines gives no match, and captured(1)
        // is then empty.
        static const QRegularExpression title("<title>(.*)</title>");
        return title.match(QString::fromUtf8(page)).captured(1);
    }
};

TEST_P(BuiltHelpFileTest, everyHelpContextIdOpensThePageOfItsDialog) {
    ChmFile file(builtHelpFile(GetParam()));
    ASSERT_TRUE(file.isOpen()) << file.path().toStdString();
    for (const HelpTopic& topic : helpTopics()) {
        SCOPED_TRACE(topic.contextId);
        EXPECT_EQ(file.topicOfContext(topic.contextId), topic.page);
        const std::optional<QByteArray> page = file.object(topic.page);
        ASSERT_TRUE(page.has_value());
        // The page is titled as the operator sees the dialog, in the file's language.
        EXPECT_EQ(titleOf(*page).toStdString(), GetResString(topic.captionId));
    }
    // A context ID that is not in helpTopics maps to the empty string, not to some page.
    EXPECT_EQ(file.topicOfContext(4711), "");
}

TEST_P(BuiltHelpFileTest, namesItsStartPageAndContentsWhoseEntriesAllExist) {
    ChmFile file(builtHelpFile(GetParam()));
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.defaultTopic(), "/index.htm");
    EXPECT_EQ(file.contentsFile(), "/toc.hhc");
    EXPECT_FALSE(file.title().isEmpty());
    const std::vector<ContentsEntry> contents = ParseContents(*file.object(file.contentsFile()));
    ASSERT_EQ(contents.size(), helpTopics().size() + 2);  // with the start and overview pages
    // Contents entries hold paths relative to the file, without the leading slash that object
    // paths and helpTopics use, hence the "/" prefix.
    for (const ContentsEntry& entry : contents)
        EXPECT_TRUE(file.contains("/" + entry.page)) << entry.page.toStdString();
    for (const HelpTopic& topic : helpTopics())
        EXPECT_TRUE(std::any_of(contents.begin(), contents.end(), [&](const ContentsEntry& e) {
            return "/" + e.page == topic.page;
        })) << topic.page;
}

TEST_P(BuiltHelpFileTest, everyLinkAndPictureOfEveryPageIsInTheFile) {
    ChmFile file(builtHelpFile(GetParam()));
    ASSERT_TRUE(file.isOpen());
    // Captures the attribute value only up to the first #, so an anchor on a link is dropped. The
    // rest of the value, up to the closing quote, is matched but not captured.
    static const QRegularExpression references(R"((?:href|src)="([^"#]*)[^"]*")");
    int pictures = 0;
    for (const ContentsEntry& entry : ParseContents(*file.object(file.contentsFile()))) {
        const QString page = QString::fromUtf8(*file.object("/" + entry.page));
        for (auto it = references.globalMatch(page); it.hasNext();) {
            const QString target = it.next().captured(1);
            // Empty targets, which are pure same-page anchors, and anything with a URL scheme such
            // as http: or mailto: lie outside the file and are skipped.
            if (target.isEmpty() || !QUrl(target).scheme().isEmpty())
                continue;
            EXPECT_TRUE(file.contains("/" + target))
                << entry.page.toStdString() << " -> " << target.toStdString();
            // Counts the picture references, so the test also fails if no page refers to any .png.
            pictures += target.endsWith(".png");
        }
    }
    EXPECT_GT(pictures, 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, BuiltHelpFileTest,
                         ::testing::Values("ENU", "DEU", "FRA", "ITA", "ESP", "JPN", "CHS"));

TEST(ChmFileTest, aFileThatIsNotCompiledHelpDoesNotOpen) {
    QTemporaryDir dir;
    const QString path = dir.filePath("ENUHV.chm");
    QFile empty(path);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.write("not a help file");
    empty.close();
    // A file with the wrong content and a path with no file at all must both leave the reader
    // closed, with every lookup empty.
    for (const QString& p : {path, dir.filePath("missing.chm")}) {
        ChmFile file(p);
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.topicOfContext(7007), "");
        EXPECT_FALSE(file.object("/index.htm").has_value());
    }
}

// Covers upper- and lower-case tags, single-quoted and unquoted values, Name before or after
// Local, an entity in a name, and an entry without Local. It also checks that the site-properties
// object does not become an entry.
TEST(ChmContentsTest, readsNestedSitemapEntriesInDocumentOrder) {
    const QByteArray sitemap = R"(<html><body>
        <OBJECT type="text/site properties"><param name="ImageType" value="Folder"></OBJECT>
        <UL>
          <LI><OBJECT type="text/sitemap"><param name="Name" value="Start &amp; overview">
              <param name="Local" value="index.htm"></OBJECT>
          <UL>
            <LI><object type="text/sitemap"><param name="Local" value='a.htm'>
                <param name="Name" value="A"></object>
            <UL><LI><object type="text/sitemap"><param name="Name" value="Deep"></object></UL>
          </UL>
          <LI><object type="text/sitemap"><param name=Name value=B><param name=Local value=b.htm></object>
        </UL></body></html>)";
    const std::vector<ContentsEntry> entries = ParseContents(sitemap);
    ASSERT_EQ(entries.size(), 4u);
    // Depth counts the enclosing UL levels below the outermost one. Deep sits inside three lists,
    // so its depth is 2; B is back in the first list, so 0.
    const std::vector<std::tuple<QString, QString, int>> expected{
        {"Start & overview", "index.htm", 0},
        {"A", "a.htm", 1},
        {"Deep", "", 2},
        {"B", "b.htm", 0}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].title, std::get<0>(expected[i]));
        EXPECT_EQ(entries[i].page, std::get<1>(expected[i]));
        EXPECT_EQ(entries[i].depth, std::get<2>(expected[i]));
    }
}

}  // namespace
}  // namespace quorbel::test
