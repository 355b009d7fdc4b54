/*
 * Scans the sitemap text for ul, object and param tags only, counting open and closed lists for
 * the depth. Each object of type text/sitemap gathers its Name and Local parameters and becomes an
 * entry at its closing tag. Attribute values are picked out of the tag text by a second pattern
 * and entity-decoded.
 */
#include "help/ChmContents.h"

#include <QRegularExpression>

namespace quorbel {

namespace {

QString decodeEntities(QString text) {
    text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&#39;", "'");
    // "&amp;" goes last, so "&amp;lt;" ends as "&lt;" rather than being decoded twice into "<".
    return text.replace("&amp;", "&");
}

// The value of one attribute of a tag's text, empty when the tag lacks it.
QString attribute(const QString& tag, const QString& name) {
    // Takes double-quoted, single-quoted or bare values; groups 2 to 4 hold whichever form
    // matched.
    static const QRegularExpression attributes(
        R"RE(([A-Za-z_:][-A-Za-z0-9_:.]*)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))RE");
    for (auto it = attributes.globalMatch(tag); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).compare(name, Qt::CaseInsensitive) == 0) {
            // Just one of the value groups takes part in a match; its start tells which, and a
            // quoted empty value yields empty text.
            for (int group = 2; group <= 4; ++group)
                if (m.capturedStart(group) >= 0)
                    return decodeEntities(m.captured(group));
            return {};
        }
    }
    return {};
}

}  // namespace

std::vector<ContentsEntry> ParseContents(const QByteArray& sitemap) {
    static const QRegularExpression tags(R"(<\s*(/?)\s*(ul|object|param)\b([^>]*)>)",
                                         QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(sitemap);
    std::vector<ContentsEntry> entries;
    int depth = -1;  // the outermost list is depth 0
    bool inItem = false;
    ContentsEntry item;
    for (auto it = tags.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        const QString rest = m.captured(3);
        if (name == "ul") {
            // Stray closing tags can push depth below -1; entries then still get depth 0 through
            // the clamp below.
            depth += closing ? -1 : 1;
        } else if (name == "object") {
            if (!closing) {
                // Objects of any other type leave inItem false, so their parameters are ignored
                // and nothing is added.
                inItem = attribute(rest, "type").compare("text/sitemap", Qt::CaseInsensitive) == 0;
                item = ContentsEntry{{}, {}, std::max(depth, 0)};
            } else if (inItem) {
                // An item with neither title nor page is dropped. A repeated Name or Local
                // parameter overwrites the earlier one.
                if (!item.title.isEmpty() || !item.page.isEmpty())
                    entries.push_back(item);
                inItem = false;
            }
        } else if (name == "param" && inItem) {
            const QString param = attribute(rest, "name");
            if (param.compare("Name", Qt::CaseInsensitive) == 0)
                item.title = attribute(rest, "value");
            else if (param.compare("Local", Qt::CaseInsensitive) == 0)
                item.page = attribute(rest, "value");
        }
    }
    return entries;
}

}  // namespace quorbel
