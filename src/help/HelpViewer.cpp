/*
 * Shows the pages of a compiled help file in a Qt window. ChmBrowser answers the text browser's
 * requests for "chm" URLs from the open ChmFile, and HelpViewer sets it beside a contents tree
 * built from the file's sitemap. openFile has to succeed before showTopic has anything to read: it
 * hands the file to the browser, fills the tree and shows the default topic. A click in the tree
 * calls showTopic, and each change of the browser's source selects the matching tree entry, so the
 * two stay in step.
 */
#include "help/HelpViewer.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QSplitter>
#include <QTreeWidget>

#include "help/ChmContents.h"
#include "help/ChmFile.h"

namespace quorbel {

namespace {

// URLs of this scheme name objects inside the open file: topicUrl builds them, and loadResource
// and followLink test for them.
constexpr const char* Scheme = "chm";
// The tree item role holding an entry's page path, stored in topicUrl's form so that it compares
// directly with the browser's source path.
constexpr int PageRole = Qt::UserRole;

}  // namespace

ChmBrowser::ChmBrowser(QWidget* parent) : QTextBrowser(parent) {
    // Links are followed here, so that a link out of the file never lands in the browser.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &ChmBrowser::followLink);
}

// An empty QVariant, which the browser takes as "no resource", comes back when no file is set, the
// URL has another scheme or the file lacks the object. Pictures are decoded into a QImage; pages
// and style sheets go back as raw bytes.
QVariant ChmBrowser::loadResource(int type, const QUrl& name) {
    if (!file_ || name.scheme() != Scheme)
        return {};
    const std::optional<QByteArray> bytes = file_->object(name.path());
    if (!bytes)
        return {};
    if (type == QTextDocument::ImageResource)
        return QImage::fromData(*bytes);
    return *bytes;
}

// A link inside the file replaces the page in this browser; any other scheme goes to the desktop's
// default handler.
void ChmBrowser::followLink(const QUrl& url) {
    if (url.scheme() == Scheme)
        setSource(url);
    else
        QDesktopServices::openUrl(url);
}

// Qt::Window makes the viewer a top-level window even when it has a parent.
HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("HelpViewer");
    auto* splitter = new QSplitter(this);
    contents_ = new QTreeWidget(splitter);
    contents_->setObjectName("treeContents");
    contents_->setHeaderHidden(true);
    browser_ = new ChmBrowser(splitter);
    browser_->setObjectName("browser");
    // Extra width goes 1 : 3 to contents and page; the start sizes 270 + 690 fill the 960-pixel
    // window width set below.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    resize(960, 620);
    splitter->setSizes({270, 690});

    // Entries without a page, such as headings, do nothing when clicked.
    connect(contents_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const QString page = item->data(0, PageRole).toString();
        if (!page.isEmpty())
            showTopic(page);
    });
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpViewer::markContentsEntry);
}

HelpViewer::~HelpViewer() = default;

// The old file is replaced only once the new one has opened, so a path that fails leaves the
// viewer as it was. The browser is pointed at the new file before file_ takes it over and frees
// the old one, so it never holds a freed file.
bool HelpViewer::openFile(const QString& path) {
    auto file = std::make_unique<ChmFile>(path);
    if (!file->isOpen())
        return false;
    browser_->setFile(file.get());
    file_ = std::move(file);
    setWindowTitle(file_->title());
    fillContents();
    if (!file_->defaultTopic().isEmpty())
        showTopic(file_->defaultTopic());
    return true;
}

QString HelpViewer::filePath() const {
    return file_ ? file_->path() : QString();
}

// A missing leading slash is added: "page.htm" and "/page.htm" both give "chm:/page.htm".
QUrl HelpViewer::topicUrl(const QString& objectPath) {
    QUrl url;
    url.setScheme(Scheme);
    url.setPath(objectPath.startsWith('/') ? objectPath : '/' + objectPath);
    return url;
}

void HelpViewer::showTopic(const QString& objectPath) {
    browser_->setSource(topicUrl(objectPath), QTextDocument::HtmlResource);
}

QString HelpViewer::currentTopic() const {
    return browser_->source().path();
}

// The tree stays empty when the file names no contents file or that object cannot be read.
void HelpViewer::fillContents() {
    contents_->clear();
    if (file_->contentsFile().isEmpty())
        return;
    const std::optional<QByteArray> sitemap = file_->object(file_->contentsFile());
    if (!sitemap)
        return;
    // Each entry hangs below the last entry one level up.
    std::vector<QTreeWidgetItem*> parents;
    for (const ContentsEntry& entry : ParseContents(*sitemap)) {
        // An entry more than one level below its predecessor hangs below that predecessor. Depths
        // 0, 1, 3 give parents [A], then [A, B], then depth min(3, 2) = 2: the third entry goes
        // below B; a following depth 1 cuts parents to [A] and goes below A.
        const size_t depth = std::min<size_t>(entry.depth, parents.size());
        parents.resize(depth);
        auto* item =
            depth == 0 ? new QTreeWidgetItem(contents_) : new QTreeWidgetItem(parents.back());
        item->setText(0, entry.title);
        if (!entry.page.isEmpty())
            item->setData(0, PageRole, topicUrl(entry.page).path());
        parents.push_back(item);
    }
    contents_->expandAll();
}

void HelpViewer::markContentsEntry(const QUrl& source) {
    // Paths are compared without regard to case; the first match becomes the current entry, and no
    // match leaves the selection as it is.
    for (QTreeWidgetItemIterator it(contents_); *it; ++it) {
        if ((*it)->data(0, PageRole).toString().compare(source.path(), Qt::CaseInsensitive) == 0) {
            contents_->setCurrentItem(*it);
            return;
        }
    }
}

}  // namespace quorbel
