#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace quorbel {

// One entry of a help file's table of contents.
struct ContentsEntry {
    QString title;
    QString page;  // the page it opens, as written in the table ("index.htm"); may be empty
    int depth;     // 0 for the top level, 1 for entries nested one list deeper, ...
};

// Reads a table of contents in the sitemap format of compiled help ("toc.hhc": nested lists
// whose items carry <object type="text/sitemap"> with "Name" and "Local" parameters), in
// document order. Anything that is not a sitemap item is skipped.
std::vector<ContentsEntry> ParseContents(const QByteArray& sitemap);

}  // namespace quorbel
