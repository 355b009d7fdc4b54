// A process killed in the middle of a write leaves the old or the new content, never a mix:
// registry values and INI files.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "ProcessKiller.h"
#include "TestGuards.h"
#include "services/RegEntry.h"
#include "services/RegistryStore.h"
#include "services/modUtilities.h"

namespace quorbel {
namespace {

// Reads a whole file, or a marker when it cannot be opened, so a missing file matches neither
// expected content.
std::string contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
}

// The store starts with the first value, so every check expects one of two known values. Each
// round writes the other value according to the parity of n, and the check reads the store
// directly rather than through RegEntry.
TEST(KilledWriterTest, shouldLeaveTheOldOrTheNewRegistryValue) {
    test::TemporaryRegistry registry;
    const std::string first(20000, 'a');
    const std::string second(20000, 'b');
    auto set = [](const std::string& text) {
        RegEntry reg;
        reg.CreateKey("Killed");
        reg.SetString("Value", text);
    };
    set(first);
    RegistryStore::reset();  // no connection may cross the fork
    const int kills = test::killDuringWrites(
        25, [&](int n) { set(n % 2 ? second : first); },
        [&] {
            {
                // Opened in its own block so this connection is closed before reset drops the
                // shared one ahead of the next round.
                RegistryStore store(registry.path());
                auto key = store.openKey(RegistryStore::HiveRoot, "SOFTWARE\\Zandrell\\Killed");
                ASSERT_TRUE(key);
                std::optional<std::string> value = store.value(*key, "Value");
                EXPECT_TRUE(value == first || value == second)
                    << (value ? value->size() : 0) << " bytes, neither value";
            }
            RegistryStore::reset();
        });
    // All 25 kills must land inside a write; otherwise the test could pass without checking an
    // interrupted write.
    EXPECT_EQ(kills, 25) << "kills that landed inside a write";
}

TEST(KilledWriterTest, shouldLeaveTheOldOrTheNewIniFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("program.ini");
    const std::string file = path.toStdString();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[LastSeqUsed]\r\nSeq=12\r\n\r\n[Data]\r\nValue=start\r\nAfter=kept\r\n");
    }
    // Values long enough that a write takes many system calls.
    const std::string first(200000, 'a');
    const std::string second(200000, 'b');
    // Writing each value once records the exact bytes of each whole file, surrounding sections
    // included, so the checks compare complete files. The file is then left holding the first
    // value.
    ASSERT_NE(WriteIniString(file, "Data", "Value", second), 0);
    const std::string secondFile = contentOf(path);
    ASSERT_NE(WriteIniString(file, "Data", "Value", first), 0);
    const std::string firstFile = contentOf(path);
    ASSERT_NE(firstFile, secondFile);
    const int kills = test::killDuringWrites(
        25, [&](int n) { WriteIniString(file, "Data", "Value", n % 2 ? second : first); },
        [&] {
            std::string content = contentOf(path);
            EXPECT_TRUE(content == firstFile || content == secondFile)
                << content.size() << " bytes, neither file";
        });
    EXPECT_EQ(kills, 25) << "kills that landed inside a write";
}

}  // namespace
}  // namespace quorbel
