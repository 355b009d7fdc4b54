#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace quorbel::test {

// The example scenarios' folder in the source tree.
inline QString examplesDir() {
    return QString::fromLocal8Bit(std::getenv("QUORBEL_SOURCE_DIR")) + "/examples/scenarios";
}

// Every example NAME.json that has an expected transcript NAME.expected.json beside it.
inline std::vector<std::string> exampleNames() {
    std::vector<std::string> names;
    for (const QString& file :
         QDir(examplesDir()).entryList({"*.expected.json"}, QDir::Files, QDir::Name))
        names.push_back(file.chopped(int(qstrlen(".expected.json"))).toStdString());
    return names;
}

// The first line where two transcripts differ, for a failure message.
inline std::string firstDifference(const QByteArray& expected, const QByteArray& actual) {
    const QList<QByteArray> e = expected.split('\n');
    const QList<QByteArray> a = actual.split('\n');
    for (qsizetype i = 0; i < std::max(e.size(), a.size()); ++i) {
        const QByteArray el = i < e.size() ? e[i] : "<end>";
        const QByteArray al = i < a.size() ? a[i] : "<end>";
        if (el != al)
            return "line " + std::to_string(i + 1) + "\n  expected: " + el.trimmed().toStdString() +
                   "\n  actual:   " + al.trimmed().toStdString();
    }
    return "no difference";
}

}  // namespace quorbel::test
