#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

struct chmFile;

namespace quorbel {

// A compiled HTML help file, read with libchm: its objects (pages, pictures, the table of
// contents), its start page and its context map (help context ID -> topic).
//
// Object paths are absolute inside the file ("/index.htm"); libchm looks them up without
// regard to case, as the help format does.
class ChmFile {
  public:
    // Opens the file; isOpen() says whether that worked.
    explicit ChmFile(const QString& path);
    ~ChmFile();
    ChmFile(const ChmFile&) = delete;
    ChmFile& operator=(const ChmFile&) = delete;

    bool isOpen() const { return handle_ != nullptr; }
    const QString& path() const { return path_; }

    // The object's bytes, or nothing when the file has no such object.
    std::optional<QByteArray> object(const QString& objectPath) const;
    bool contains(const QString& objectPath) const;

    // From the file's system data: the window title, the start page and the table of contents
    // ("/index.htm", "/toc.hhc"); empty when the file names none.
    QString title() const { return title_; }
    QString defaultTopic() const { return defaultTopic_; }
    QString contentsFile() const { return contentsFile_; }

    // The topic a help context ID opens ("/FormConstructSphere.htm"); empty when the context
    // map has no such ID or names a page the file lacks.
    QString topicOfContext(int32_t contextId) const;

  private:
    void readSystemData();
    QString existingObject(const QString& name) const;

    QString path_;
    chmFile* handle_ = nullptr;
    QString title_;
    QString defaultTopic_;
    QString contentsFile_;
};

}  // namespace quorbel
