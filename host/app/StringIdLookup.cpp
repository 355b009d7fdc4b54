/*
 * Maps a shown text back to string IDs: idsOf takes the current language ("ENU" when none is set),
 * tableOf loads and caches that language's merged *.str tables, and exact matches are tried before
 * templates, which patternOf turns into patterns anchored at both ends.
 */
#include "StringIdLookup.h"

#include <QDir>
#include <QRegularExpression>

#include "services/StringTable.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {

// A template's text as a pattern in which each placeholder stands for any text.
QRegularExpression patternOf(const std::string& templateText) {
    static const QRegularExpression placeholder(QStringLiteral("%[0-9]%"));
    const QString text = QString::fromStdString(templateText);
    QString pattern;
    qsizetype last = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        auto m = it.next();
        // Each %d% becomes .* and the text around it is escaped, so "%0% points chosen" becomes .*
        // followed by the escaped " points chosen", which matches "12 points chosen"; only
        // single-digit placeholders are recognised.
        pattern += QRegularExpression::escape(text.mid(last, m.capturedStart() - last)) + ".*";
        last = m.capturedEnd();
    }
    pattern += QRegularExpression::escape(text.mid(last));
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption);
}

}  // namespace

const std::map<int32_t, std::string>& StringIdLookup::tableOf(const std::string& language) {
    auto found = tables_.find(language);
    if (found != tables_.end())
        return found->second;
    // The entry is created before loading, so a language with no readable files caches an empty
    // table and the directory is not listed again for it.
    std::map<int32_t, std::string>& all = tables_[language];
    QDir dir(QString::fromStdString(GetProgramDirectory()));
    const QStringList files =
        dir.entryList({QString::fromStdString(language) + "*.str"}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        if (auto table = StringTable::loadFile(dir.filePath(file).toStdString()))
            all.insert(table->entries().begin(), table->entries().end());
    }
    return all;
}

std::vector<int32_t> StringIdLookup::idsOf(const std::string& text) {
    std::string language = CurrentStringLanguage();
    const auto& table = tableOf(language.empty() ? "ENU" : language);
    std::vector<int32_t> ids;
    for (const auto& [id, entry] : table)
        if (entry == text)
            ids.push_back(id);
    if (!ids.empty())
        return ids;
    for (const auto& [id, entry] : table)
        if (entry.find('%') != std::string::npos &&
            patternOf(entry).match(QString::fromStdString(text)).hasMatch())
            ids.push_back(id);
    return ids;
}

}  // namespace quorbel
