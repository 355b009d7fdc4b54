#pragma once

#include <QTextBrowser>
#include <QWidget>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace quorbel {

class ChmFile;

// The pages of a compiled help file in a text browser: pages, style sheets and pictures are
// read from the file, links between pages stay inside it ("chm:/page.htm"), and links to
// anything else go to the desktop.
class ChmBrowser : public QTextBrowser {
    Q_OBJECT

  public:
    explicit ChmBrowser(QWidget* parent = nullptr);
    void setFile(const ChmFile* file) { file_ = file; }
    QVariant loadResource(int type, const QUrl& name) override;

  private:
    void followLink(const QUrl& url);

    const ChmFile* file_ = nullptr;
};

// The built-in help viewer: the table of contents beside the page. Used when the desktop has
// no viewer of its own for compiled help.
class HelpViewer : public QWidget {
    Q_OBJECT

  public:
    explicit HelpViewer(QWidget* parent = nullptr);
    ~HelpViewer() override;

    // Opens a compiled help file and shows its start page; false when it cannot be read.
    bool openFile(const QString& path);
    QString filePath() const;
    // Shows a page of the open file ("/FormConstructSphere.htm").
    void showTopic(const QString& objectPath);
    // The page shown ("/FormConstructSphere.htm"), empty before the first.
    QString currentTopic() const;

    static QUrl topicUrl(const QString& objectPath);

  private:
    void fillContents();
    void markContentsEntry(const QUrl& source);

    std::unique_ptr<ChmFile> file_;
    QTreeWidget* contents_;
    ChmBrowser* browser_;
};

}  // namespace quorbel
