#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "services/RegistryStore.h"

namespace quorbel {
namespace {

struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

class QuorbelRegTest : public ::testing::Test {
  protected:
    std::string storePath(const char* name = "registry.sqlite") const {
        return dir_.filePath(name).toStdString();
    }
    std::string filePath(const char* name) const { return dir_.filePath(name).toStdString(); }

    ToolRun run(const QStringList& args, const std::string& store, const QByteArray& input = {}) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORBEL_REGISTRY", QString::fromStdString(store));
        process.setProcessEnvironment(env);
        process.start(QUORBEL_REG_PROGRAM, args);
        process.write(input);
        process.closeWriteChannel();
        EXPECT_TRUE(process.waitForFinished(30000)) << args.join(' ').toStdString();
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput().toStdString(),
                process.readAllStandardError().toStdString()};
    }
    ToolRun run(const QStringList& args) { return run(args, storePath()); }

    void writeFile(const char* name, const std::string& content) {
        QFile file(QString::fromStdString(filePath(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content.data(), static_cast<qint64>(content.size()));
    }
    std::string readFile(const std::string& path) {
        QFile file(QString::fromStdString(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
    }
    std::string exportAll(const std::string& store) {
        ToolRun r = run({"export", "", "-"}, store);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }

    // A store with the kinds of names and texts an export must carry unchanged.
    void fillStore(const std::string& path) {
        RegistryStore store(path);
        auto common = store.createPath(RegistryStore::HiveRoot, "SOFTWARE\\Zandrell\\Common");
        store.setValue(common, "DefaultLanguage", "1031");
        store.setValue(common, "InstallDirectory", "C:\\Program Files\\Halvane\\");
        store.setValue(common, "", "unnamed");
        store.setValue(common, "Quote \"in\" name", "say \"hi\"");
        auto data = store.createPath(common, "ISData");
        store.setValue(data, "Operator", "Jürgen Groß");
        store.setValue(data, "Empty", "");
        store.setValue(data, "Lines", "first\r\nsecond\n");
        store.setValue(data, "Long", std::string(400, 'x'));
        store.createPath(RegistryStore::HiveRoot, "SOFTWARE\\Zandrell\\Halvane\\Settings\\Empty");
        store.createPath(RegistryStore::HiveRoot, "SOFTWARE\\Zandrell\\alpha");
    }

    QTemporaryDir dir_;
};

TEST_F(QuorbelRegTest, shouldExportImportIntoAnEmptyStoreAndExportTheSameBytes) {
    fillStore(storePath());
    ASSERT_EQ(run({"export", "", QString::fromStdString(filePath("first.reg"))}).exitCode, 0);
    std::string first = readFile(filePath("first.reg"));
    EXPECT_TRUE(first.starts_with("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell]\r\n"));
    EXPECT_NE(first.find("\"Operator\"=\"Jürgen Groß\"\r\n"), std::string::npos);
    EXPECT_NE(first.find("\"Lines\"=hex(1):66,69,"), std::string::npos);
    EXPECT_LT(first.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\alpha]"),
              first.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\Common]"));

    std::string empty = storePath("empty.sqlite");
    ToolRun imported = run({"import", QString::fromStdString(filePath("first.reg"))}, empty);
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(exportAll(empty), first);

    RegistryStore copy(empty);
    auto data = copy.openKey(RegistryStore::HiveRoot, "SOFTWARE\\Zandrell\\Common\\ISData");
    ASSERT_TRUE(data);
    EXPECT_EQ(copy.value(*data, "Lines"), "first\r\nsecond\n");
    EXPECT_EQ(copy.value(*data, "Empty"), "");
}

TEST_F(QuorbelRegTest, shouldRejectAMalformedFileWithItsLineNumberAndChangeNothing) {
    fillStore(storePath());
    std::string before = exportAll(storePath());
    const std::string good =
        "REGEDIT4\r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\Common]\r\n"
        "\"DefaultLanguage\"=\"1033\"\r\n"
        "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\Halvane]\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\New]\r\n";  // lines 1 to 6
    const std::vector<std::pair<std::string, int>> files = {
        {"REGEDIT5\r\n", 1},
        {"Windows Registry Editor Version 5.00\r\n", 1},
        {"", 1},
        {"REGEDIT4\r\n\"a\"=\"1\"\r\n", 2},
        {good + "\"x\"=\"unterminated\r\n", 7},
        {good + "\"x\"=\"1\" trailing\r\n", 7},
        {good + "\"x\"=dword:00000001\r\n", 7},
        {good + "\"x\"=hex:01,02\r\n", 7},
        {good + "\"x\"=\"a\\q\"\r\n", 7},
        {good + "\"x\" \"1\"\r\n", 7},
        {good + "x=1\r\n", 7},
        {good + "\"x\"=hex(1):41,\\\r\n  42,4g\r\n", 8},
        {good + "\"x\"=hex(1):ff,00\r\n", 7},
        {good + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n", 7},
        {good + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\ZandrellX]\r\n", 7},
        {good + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\\\A]\r\n", 7},
        {good + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\A\r\n", 7},
        {good + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\" + std::string(256, 'k') + "]\r\n", 7},
        {good + "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\A]\r\n\"v\"=\"1\"\r\n", 8},
        {good + "\"x\"=\"\xff\xfe\"\r\n", 7},
    };
    for (const auto& [content, line] : files) {
        writeFile("bad.reg", content);
        ToolRun r = run({"import", QString::fromStdString(filePath("bad.reg"))});
        EXPECT_EQ(r.exitCode, 1) << content;
        EXPECT_NE(r.err.find("bad.reg:" + std::to_string(line) + ":"), std::string::npos)
            << r.err << "for\n"
            << content;
        EXPECT_NE(r.err.find("nothing was imported"), std::string::npos) << r.err;
    }
    EXPECT_EQ(exportAll(storePath()), before);
}

TEST_F(QuorbelRegTest, shouldApplyDeletionsAndMergeIntoExistingKeys) {
    fillStore(storePath());
    // Line ends and layout as other editors write them: LF, a byte order mark, comments,
    // wrapped hex bytes of a REG_EXPAND_SZ text.
    writeFile("change.reg",
              "\xEF\xBB\xBFREGEDIT4\n"
              "; changes for the new release\n"
              "[hkey_local_machine\\software\\zandrell\\COMMON]\n"
              "\"defaultlanguage\"=\"1033\"\n"
              "\"InstallDirectory\"=-\n"
              "@=\"\"\n"
              "\"Path\"=hex(2):2f,6f,\\\n"
              "  70,74,00\n"
              "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\Halvane]\n");
    ToolRun r = run({"import", QString::fromStdString(filePath("change.reg"))});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    RegistryStore store(storePath());
    auto common = store.openKey(RegistryStore::HiveRoot, "SOFTWARE\\Zandrell\\Common");
    ASSERT_TRUE(common);
    EXPECT_EQ(store.value(*common, "DefaultLanguage"), "1033");
    EXPECT_EQ(store.value(*common, "InstallDirectory"), std::nullopt);
    EXPECT_EQ(store.value(*common, ""), "");
    EXPECT_EQ(store.value(*common, "Path"), "/opt");
    EXPECT_EQ(store.value(*common, "Quote \"in\" name"), "say \"hi\"");
    EXPECT_EQ(store.keyPath(*common), "SOFTWARE\\Zandrell\\Common");
    EXPECT_FALSE(store.openKey(RegistryStore::HiveRoot, "SOFTWARE\\Zandrell\\Halvane"));
    EXPECT_TRUE(store.openKey(RegistryStore::HiveRoot, "SOFTWARE\\Zandrell\\Common\\ISData"));
}

TEST_F(QuorbelRegTest, shouldQuerySetAndDeleteFromTheCommandLine) {
    EXPECT_EQ(run({"set", "Common", "DefaultLanguage", "1031"}).exitCode, 0);
    EXPECT_EQ(run({"set", "Common\\ISData", "Flag", "-1"}).exitCode, 0);
    EXPECT_EQ(run({"set", "HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\Common", "", "x"}).exitCode, 0);

    ToolRun query = run({"query", "COMMON"});
    ASSERT_EQ(query.exitCode, 0) << query.err;
    EXPECT_EQ(query.out,
              "Key: HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\Common\n"
              "Values:\n"
              "  \"DefaultLanguage\"=\"1031\"\n"
              "  @=\"x\"\n"
              "Subkeys:\n"
              "  ISData\n");
    EXPECT_NE(run({"query", "Common\\ISData"}).out.find("\"Flag\"=\"-1\""), std::string::npos);

    EXPECT_EQ(run({"delete-value", "Common", "defaultlanguage"}).exitCode, 0);
    EXPECT_EQ(run({"delete-value", "Common", "DefaultLanguage"}).exitCode, 1);
    EXPECT_EQ(run({"delete-key", "Common\\ISData"}).exitCode, 0);
    EXPECT_EQ(run({"query", "Common"}).out,
              "Key: HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\Common\n"
              "Values:\n"
              "  @=\"x\"\n"
              "Subkeys: none\n");

    ToolRun missing = run({"query", "Common\\ISData"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("Common\\ISData\" does not exist"), std::string::npos)
        << missing.err;
    EXPECT_EQ(run({"delete-key", ""}).exitCode, 1);
    EXPECT_EQ(run({"delete-key", "Nothing"}).exitCode, 1);
    EXPECT_EQ(run({"frobnicate"}).exitCode, 2);
    EXPECT_EQ(run({"set", "Common", "only-name"}).exitCode, 2);
    EXPECT_EQ(run({}).exitCode, 2);
}

TEST_F(QuorbelRegTest, shouldExplainEveryCommandWithAnExample) {
    ToolRun help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* command : {"query", "set", "delete-value", "delete-key", "export", "import"}) {
        EXPECT_NE(help.out.find(std::string("  ") + command + " "), std::string::npos) << command;
        EXPECT_NE(help.out.find(std::string("Example: quorbel-reg ") + command + " "),
                  std::string::npos)
            << command;
    }
    EXPECT_NE(help.out.find("QUORBEL_REGISTRY"), std::string::npos);
}

TEST_F(QuorbelRegTest, shouldReportADamagedStoreAndLeaveItAlone) {
    writeFile("registry.sqlite", std::string(4096, 'z'));
    for (const QStringList& args :
         {QStringList{"query", "Common"}, QStringList{"set", "A", "b", "c"}}) {
        ToolRun r = run(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(storePath()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("not a database"), std::string::npos) << r.err;
    }
    EXPECT_EQ(readFile(storePath()), std::string(4096, 'z'));
}

}  // namespace
}  // namespace quorbel
