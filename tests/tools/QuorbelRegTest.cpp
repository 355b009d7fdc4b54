/*
 * Tests the quorbel-reg tool by starting it as a child process on a store file in a temporary
 * folder, which QUORBEL_REGISTRY names to it. Fixture helpers fill stores directly through
 * RegistryStore, write .reg files and export whole stores, so that a test can compare text before
 * and after and show that a refused command changed nothing. SharedStoreTest plays other users
 * through setpriv to check reads and refused writes in shared or locked folders. The last test
 * drives RegTool in-process so that imports can be killed part-way and the store checked after
 * each kill.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "ProcessKiller.h"
#include "services/RegistryStore.h"
#include "tools/RegTool.h"

namespace quorbel {
namespace {

// The primary group of a user, by number.
QString groupOf(const QString& user) {
    // getpwnam gives null for an unknown user; the name itself is then handed to --regid, so
    // setpriv reports the failure and the run ends with a nonzero exit code.
    const passwd* entry = getpwnam(user.toLocal8Bit().constData());
    return entry ? QString::number(entry->pw_gid) : user;
}

// exitCode is -1 when the tool did not exit normally, so a crash can never pass for 0, 1 or 2.
struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

class QuorbelRegTest : public ::testing::Test {
  protected:
    // The default name is the store that run(args) uses; other names give separate stores in the
    // same temporary folder.
    std::string storePath(const char* name = "registry.sqlite") const {
        return dir_.filePath(name).toStdString();
    }
    std::string filePath(const char* name) const { return dir_.filePath(name).toStdString(); }

    // The child gets the whole system environment with QUORBEL_REGISTRY replaced by the given
    // store. With a user, setpriv sets real and effective uid and gid to that user and clears
    // supplementary groups before it starts the tool.
    ToolRun run(const QStringList& args, const std::string& store, const QByteArray& input = {},
                const QString& user = {}) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORBEL_REGISTRY", QString::fromStdString(store));
        process.setProcessEnvironment(env);
        if (user.isEmpty())
            process.start(QUORBEL_REG_PROGRAM, args);
        else
            process.start("setpriv", QStringList{"--reuid=" + user, "--regid=" + groupOf(user),
                                                 "--clear-groups", QUORBEL_REG_PROGRAM} +
                                         args);
        // Closing the write channel after the input lets a command that reads standard input see
        // its end instead of waiting until the timeout.
        process.write(input);
        process.closeWriteChannel();
        // On a timeout the failure is recorded but the run still returns, with whatever exit state
        // and output exist at that moment.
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
        // An unreadable file gives "<missing>" instead of an empty text, so a comparison with
        // expected bytes fails visibly.
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
    }
    std::string exportAll(const std::string& store) {
        // An empty key path with "-" exports the whole store to standard output; tests compare
        // this text before and after a command to show that the store is unchanged.
        ToolRun r = run({"export", "", "-"}, store);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }

    // A store with the kinds of names and texts an export must carry unchanged.
    void fillStore(const std::string& path) {
        // Covers an unnamed value, quotes in a name and in a value, non-ASCII text, an empty
        // value, CR LF and LF inside a value, a 400-character value, keys with no values and a
        // lowercase key. The first test checks that alpha comes before Common, which byte order
        // would not give, since 'C' is 0x43 and 'a' is 0x61.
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

    // Every store and file of a test lives here and is removed with the fixture.
    QTemporaryDir dir_;
};

// Two users on one store: the test runs as root and plays them with setpriv.
class SharedStoreTest : public QuorbelRegTest {
  protected:
    void SetUp() override {
        // The skip becomes a failure where SkipPolicy allows no skips.
        if (geteuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty())
            GTEST_SKIP() << "acting as two users needs root and setpriv";
        // Opens the temporary folder to other users so that daemon and nobody can reach the
        // folders made inside it.
        chmod(dir_.path().toLocal8Bit().constData(), 0755);
    }
    // A folder in the temporary one with the given mode, owned by root.
    QString folder(const char* name, mode_t mode) {
        QString path = dir_.filePath(name);
        QDir().mkpath(path);
        // chmod after mkpath sets the exact mode; 01777 is a sticky folder that everyone may write
        // in, and the mode is not reduced by the umask the way a created folder's mode is.
        chmod(path.toLocal8Bit().constData(), mode);
        return path;
    }
    ToolRun runAs(const char* user, const std::string& store, const QStringList& args) {
        return run(args, store, {}, user);
    }
    // Hidden and system entries are listed too, so any extra file the tool leaves, hidden or not,
    // makes the list differ from the single store file.
    static QStringList filesIn(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

// A round trip: export, import into an empty store, export again, and the two files must be equal
// byte for byte. The export starts with the REGEDIT4 header, CR LF line ends and the vendor root
// key, writes non-ASCII text unchanged inside quotes and writes the Lines value, which holds line
// breaks, in hex(1) form.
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

    // Reading the copy directly shows that line breaks inside a value survive the hex form and
    // that an empty value is still there as "".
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
        // Every refusal must say that nothing was imported, and the final export must equal the
        // one taken before, so a bad line later in the file undoes the earlier good lines.
        EXPECT_NE(r.err.find("nothing was imported"), std::string::npos) << r.err;
    }
    EXPECT_EQ(exportAll(storePath()), before);
}

// What the registry cannot hold is refused by set and import alike, with the reason (and for
// import the line), and nothing changes.
TEST_F(QuorbelRegTest, shouldRefuseVendorRootDeletionTooDeepKeysAndBrokenNames) {
    // The same limits hold for import and set: deleting the vendor root in any letter case, a key
    // more than 512 levels below the hive, and a CR or NUL in a key or value name are each refused
    // with a reason that names the cause.
    fillStore(storePath());
    std::string before = exportAll(storePath());
    const std::string root = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell";
    const std::string start =
        "REGEDIT4\r\n\r\n[" + root + "\\Common]\r\n\"A\"=\"1\"\r\n";  // 4 lines
    // 510 levels below the vendor root: level 512 below the hive, the deepest allowed.
    std::string deep;
    // SOFTWARE and Zandrell are levels 1 and 2, so this loop appends k3 to k512, 510 parts, and
    // adding k513 makes a key one level too deep.
    for (int level = 3; level <= 512; ++level) deep += "\\k" + std::to_string(level);
    struct Case {
        std::string file;
        int line;
        std::string reason;
    };
    const std::vector<Case> files = {
        {start + "[-" + root + "]\r\n", 5, "vendor root"},
        {start + "[-hkey_local_machine\\software\\ZANDRELL]\r\n", 5, "vendor root"},
        {start + "[" + root + deep + "\\k513]\r\n", 5, "512"},
        {start + "[" + root + "\\a\rb]\r\n", 5, "line break"},
        {start + "[" + root + "\\a" + std::string(1, '\0') + "b]\r\n", 5, "NUL"},
        {start + "\"a\rb\"=\"1\"\r\n", 5, "line break"},
        {start + "\"a" + std::string(1, '\0') + "b\"=\"1\"\r\n", 5, "NUL"},
    };
    for (const Case& c : files) {
        writeFile("bad.reg", c.file);
        ToolRun r = run({"import", QString::fromStdString(filePath("bad.reg"))});
        EXPECT_EQ(r.exitCode, 1) << c.reason;
        EXPECT_NE(r.err.find("bad.reg:" + std::to_string(c.line) + ":"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    // A NUL is never called a line break.
    writeFile("bad.reg", files.back().file);
    // The NUL case is the last in the table, so its message must not contain "line break".
    EXPECT_EQ(run({"import", QString::fromStdString(filePath("bad.reg"))}).err.find("line break"),
              std::string::npos);

    // Key paths given to set are relative to the vendor root. Each of the three commands gives one
    // of the two reasons, so either text is accepted.
    for (const QStringList& args :
         {QStringList{"set", "Common\\a\nb", "v", "1"}, QStringList{"set", "Common", "a\rb", "1"},
          QStringList{"set", QString::fromStdString(deep + "\\k513"), "v", "1"}}) {
        ToolRun r = run(args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.find("line break") != std::string::npos ||
                    r.err.find("512") != std::string::npos)
            << r.err;
    }
    EXPECT_EQ(exportAll(storePath()), before);

    // The deepest allowed key can be made by both doors and deleted again with its tree.
    ToolRun set = run({"set", QString::fromStdString(deep), "v", "1"});
    EXPECT_EQ(set.exitCode, 0) << set.err;
    // The same deepest key made through import, with a second value beside the one that set gave
    // it.
    writeFile("deep.reg", "REGEDIT4\r\n\r\n[" + root + deep + "]\r\n\"w\"=\"2\"\r\n");
    ToolRun imported = run({"import", QString::fromStdString(filePath("deep.reg"))});
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    // k3 is the first level below the vendor root, so deleting it removes the whole 510-level
    // chain; the export then equals the one before, which shows that the set and the import wrote
    // nowhere else.
    ToolRun removed = run({"delete-key", "k3"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_EQ(exportAll(storePath()), before);
}

// Imports a file in another editor's layout and checks the merge. Key and value names match
// existing ones in any letter case and keep their stored spelling, "=-" deletes a value, @ sets
// the unnamed value, and a deleted key takes its subkeys with it. Values and keys the file does
// not mention stay as they were.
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
    // The hex(2) bytes end in 00, and the expected text shows that this terminator is not kept in
    // the stored value.
    EXPECT_EQ(store.value(*common, "Path"), "/opt");
    EXPECT_EQ(store.value(*common, "Quote \"in\" name"), "say \"hi\"");
    EXPECT_EQ(store.keyPath(*common), "SOFTWARE\\Zandrell\\Common");
    EXPECT_FALSE(store.openKey(RegistryStore::HiveRoot, "SOFTWARE\\Zandrell\\Halvane"));
    EXPECT_TRUE(store.openKey(RegistryStore::HiveRoot, "SOFTWARE\\Zandrell\\Common\\ISData"));
}

// Key paths may be relative to the vendor root or fully qualified, and match in any letter case;
// query prints the stored spelling, @ for the unnamed value, and "none" when there are no subkeys.
// Exit code 1 means the command could not be carried out, such as a missing key or value or an
// empty key path for delete-key; 2 means the command line itself is wrong: an unknown command, a
// missing argument or no arguments.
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
    // The first deletion matched the name in another letter case and removed the value, so the
    // same value is now gone.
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

// Each command must appear in the help as an indented line and in an example line.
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

// A store file of 4096 arbitrary bytes: a read and a write both fail with exit code 1, name the
// file and say it is not a database, and the file keeps its bytes, so a write command does not
// replace a damaged store with a new one.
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

// A user who may only read a shared store (a sticky folder everybody writes in) reads it,
// leaves no file behind, cannot write, and the owner's writes go on working.
TEST_F(SharedStoreTest, shouldLetAReaderOfASharedStoreLeaveNothingBehind) {
    // daemon creates the store in a sticky folder; nobody may read it and export it, but a write
    // is refused with a message that names file access and does not contain "readonly". The folder
    // still holds only the store file and the file keeps its bytes after each of nobody's
    // commands, and daemon can still write afterwards.
    QString shared = folder("shared", 01777);
    std::string store = (shared + "/registry.sqlite").toStdString();
    ToolRun first = runAs("daemon", store, {"set", "Common", "DefaultLanguage", "1031"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(filesIn(shared), QStringList{"registry.sqlite"});
    std::string bytes = readFile(store);

    ToolRun query = runAs("nobody", store, {"query", "Common"});
    EXPECT_EQ(query.exitCode, 0) << query.err;
    EXPECT_NE(query.out.find("\"DefaultLanguage\"=\"1031\""), std::string::npos) << query.out;
    ToolRun exported = runAs("nobody", store, {"export", "", "-"});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_NE(exported.out.find("\"DefaultLanguage\"=\"1031\""), std::string::npos);
    ToolRun refused = runAs("nobody", store, {"set", "Common", "DefaultLanguage", "1033"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("no write access to the file"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("readonly"), std::string::npos) << refused.err;
    EXPECT_EQ(filesIn(shared), QStringList{"registry.sqlite"});
    EXPECT_EQ(readFile(store), bytes);

    ToolRun owner = runAs("daemon", store, {"set", "Common", "DefaultLanguage", "1033"});
    EXPECT_EQ(owner.exitCode, 0) << owner.err;
    EXPECT_NE(runAs("nobody", store, {"query", "Common"}).out.find("1033"), std::string::npos);
}

// A store whose folder the user cannot write (the file itself may be writable): reading works,
// and a write names the real cause.
TEST_F(SharedStoreTest, shouldReadAStoreInAFolderThatIsNotWritableAndNameTheCauseOfAWrite) {
    // The store is filled by root in a folder only root may write, then made writable by everyone.
    // nobody reads and exports the same text root sees, while set and delete-key fail with a
    // message naming the folder, not the file, and leave no other file there.
    QString locked = folder("locked", 0755);
    std::string store = (locked + "/registry.sqlite").toStdString();
    fillStore(store);
    chmod(store.c_str(), 0666);
    std::string bytes = readFile(store);
    std::string everything = exportAll(store);

    ToolRun query = runAs("nobody", store, {"query", "Common\\ISData"});
    EXPECT_EQ(query.exitCode, 0) << query.err;
    EXPECT_NE(query.out.find("Jürgen Groß"), std::string::npos) << query.out;
    ToolRun exported = runAs("nobody", store, {"export", "", "-"});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.out, everything);
    for (const QStringList& args :
         {QStringList{"set", "Common", "A", "1"}, QStringList{"delete-key", "Common\\ISData"}}) {
        ToolRun r = runAs("nobody", store, args);
        EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
        EXPECT_NE(r.err.find("no write access to the folder " + locked.toStdString()),
                  std::string::npos)
            << r.err;
    }
    EXPECT_EQ(filesIn(locked), QStringList{"registry.sqlite"});
    EXPECT_EQ(readFile(store), bytes);
}

// An import killed part-way leaves the settings before it or after it, never a mix: the file
// is applied in one transaction.
TEST_F(QuorbelRegTest, shouldLeaveTheOldOrTheNewSettingsWhenAnImportIsKilled) {
    // Two files of 2000 values of 40 characters each, differing only in the letter, so each import
    // is long enough for a kill to land inside its write.
    auto fileOf = [](char letter) {
        std::string text = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Zandrell\\Killed]\r\n";
        for (int i = 0; i < 2000; ++i)
            text += "\"V" + std::to_string(i) + "\"=\"" + std::string(40, letter) + "\"\r\n";
        return text;
    };
    const std::string first = fileOf('a');
    const std::string second = fileOf('b');
    auto import = [](const std::string& store, const std::string& text) {
        RegTool(std::make_shared<RegistryStore>(store)).import(text);
    };
    auto exported = [](const std::string& store) {
        return RegTool(std::make_shared<RegistryStore>(store)).exportKey("");
    };
    import(storePath("second.sqlite"), second);
    // The second import's export comes from a separate store, so the check knows both allowed
    // outcomes before the store under test is touched.
    const std::string secondExport = exported(storePath("second.sqlite"));
    const std::string store = storePath();
    import(store, first);
    const std::string firstExport = exported(store);
    ASSERT_NE(firstExport, secondExport);

    // Odd runs import the second file and even runs the first, so each kill interrupts a change
    // between the two states. After each kill the store's export must equal one of them exactly.
    const int kills = test::killDuringWrites(
        20, [&](int n) { import(store, n % 2 ? second : first); },
        [&] {
            std::string now = exported(store);
            EXPECT_TRUE(now == firstExport || now == secondExport)
                << now.size() << " bytes, neither import";
        });
    // All 20 kills must land inside a write, or the run has not tested an interrupted import.
    EXPECT_EQ(kills, 20) << "kills that landed inside a write";
}

}  // namespace
}  // namespace quorbel
