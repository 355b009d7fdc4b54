// The CAD path command file on disk: written as a whole, or in place where the folder allows no
// new file, and never left half-written by a killed writer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

#include "ProcessKiller.h"
#include "ProcessLocale.h"
#include "agent/CadPathFile.h"
#include "automation/VariantArray.h"

namespace quorbel {
namespace {

// An accumulator of `count` instructions, each naming `tag`, and the file it must give.
std::shared_ptr<VariantArray> accumulatorOf(const std::string& tag, int count) {
    std::vector<Variant> elements{Variant::i2(3), Variant("Construct" + tag)};
    for (int i = 0; i < count; ++i) elements.emplace_back("BM INTERNAL," + tag + std::to_string(i));
    return VariantArray::fromList(elements);
}
std::string fileOf(const std::string& tag, int count) {
    std::string text = "\"Construct" + tag + "\"\r\n";
    for (int i = 0; i < count; ++i) text += "\"BM INTERNAL," + tag + std::to_string(i) + "\"\r\n";
    return text;
}

std::string contentOf(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
}

void writeContent(const std::string& path, const std::string& text) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

// A number in the list is written as the host reads numbers: plain decimal, no exponent, a
// decimal point whatever the process locale.
TEST(CadPathFileTest, shouldWriteNumbersInTheHostsFormat) {
    test::ProcessLocale german("de_DE");
    QTemporaryDir dir;
    const std::string path = dir.filePath("numbers.txt").toStdString();
    const auto list = VariantArray::fromList(
        {Variant::i2(3), Variant("ConstructN1"), Variant(2.5), Variant(1e20), Variant::i2(7)});
    ASSERT_EQ(writeCadPathFile(path, *list), "");
    EXPECT_EQ(contentOf(path), "\"ConstructN1\"\r\n2.5\r\n100000000000000000000\r\n7\r\n");
}

// A host user may write the file but not create files in its folder: the file is written in
// place (emptied first, owner kept). Where the file cannot be written at all, the reason
// comes back.
TEST(CadPathFileTest, shouldWriteInPlaceWhereTheFolderAllowsNoNewFile) {
    if (geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    QTemporaryDir dir;
    chmod(dir.path().toLocal8Bit().constData(), 0755);  // root's folder, closed to others
    const std::string path = dir.filePath("cad.txt").toStdString();
    writeContent(path, fileOf("OLDER-AND-LONGER", 20));
    chmod(path.c_str(), 0666);
    const std::string missing = dir.filePath("new.txt").toStdString();

    auto accumulator = accumulatorOf("SPH1", 3);
    int written = test::runAsUser(
        "nobody", [&] { return writeCadPathFile(path, *accumulator).empty() ? 0 : 1; });
    EXPECT_EQ(written, 0);
    EXPECT_EQ(contentOf(path), fileOf("SPH1", 3));
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).ownerId(), 0u);

    chmod(path.c_str(), 0644);
    int refused = test::runAsUser("nobody", [&] {
        bool existing = !writeCadPathFile(path, *accumulatorOf("X", 1)).empty();
        bool created = !writeCadPathFile(missing, *accumulatorOf("X", 1)).empty();
        return existing && created ? 0 : 1;
    });
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(contentOf(path), fileOf("SPH1", 3));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
}

TEST(CadPathFileTest, shouldLeaveTheOldOrTheNewFileWhenTheWriterIsKilled) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("cad.txt").toStdString();
    // Large enough that a write takes many system calls.
    constexpr int Count = 4000;
    const auto first = accumulatorOf("FIRST", Count);
    const auto second = accumulatorOf("SECOND", Count);
    const std::string firstFile = fileOf("FIRST", Count);
    const std::string secondFile = fileOf("SECOND", Count);
    ASSERT_EQ(writeCadPathFile(path, *first), "");
    const int kills = test::killDuringWrites(
        30, [&](int n) { writeCadPathFile(path, n % 2 ? *second : *first); },
        [&] {
            std::string content = contentOf(path);
            EXPECT_TRUE(content == firstFile || content == secondFile)
                << content.size() << " bytes, neither list";
        });
    EXPECT_EQ(kills, 30) << "kills that landed inside a write";
}

}  // namespace
}  // namespace quorbel
