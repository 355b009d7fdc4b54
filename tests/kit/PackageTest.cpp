/*
 * Installs this build with cmake into a temporary prefix and packages it with CPack's Debian
 * generator, then checks the results with readelf, nm, dpkg-deb, dpkg and gzip. Three helpers hold
 * the checks both tests share: the paths written into the installed text files, the library's
 * SONAME and which symbols it exports, and whether each option a program's --help prints also
 * appears in its manual page. The Debian test unpacks the package with dpkg -x and decompresses
 * its manual pages first, so it can run the same checks with "/usr" as the prefix and run the
 * unpacked programs.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "KitProcess.h"

using namespace quorbel;
using test::buildPath;
using test::runProgram;
using test::withoutDisplay;

namespace {

// Both tests loop over these names: the installation test through expectFilesNameThePrefix, and
// the Debian test, which adds ".gz" when listing the package and decompresses each page before the
// same check.
constexpr const char* ManualPages[] = {"quorbel-host.1", "quorbel-server.1", "quorbel-reg.1",
                                       "quorbel-gallery.1"};

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every option a program's --help lists is in its manual page (roff writes "-" as "\-").
void expectManualListsTheOptions(const QString& program, const QString& page) {
    // Runs with withoutDisplay(), so --help must answer even on a machine with no display; an
    // ASSERT failure here leaves only this helper, and the calling test goes on.
    const test::Finished help = runProgram(program, {"--help"}, withoutDisplay());
    ASSERT_EQ(help.exitCode, 0) << program.toStdString() << ": " << help.err.toStdString();
    const QStringList options = test::listedOptions(help.out);
    EXPECT_FALSE(options.isEmpty()) << help.out.toStdString();
    const QString manual = readText(page);
    // The option is copied by value because replace() changes the string in place; for example
    // "--scenario" becomes "\-\-scenario", which is how roff writes it.
    for (QString option : options)
        EXPECT_TRUE(manual.contains(option.replace("-", "\\-")))
            << page.toStdString() << " does not list " << option.toStdString();
}

// What the installed tree's files name: the installation's own folders below `prefix`, and
// nothing left of the build or of another prefix.
void expectFilesNameThePrefix(const QString& root, const QString& prefix) {
    // With prefix "/usr" the activation file must contain
    // "Exec=/usr/lib/quorbel/quorbel-server\n"; the newline at the end means a longer path that
    // only begins with this one does not match.
    const QString program = prefix + "/lib/quorbel";
    EXPECT_TRUE(readText(root + "/share/dbus-1/services/org.quorbel.Quorbel.service")
                    .contains("Exec=" + program + "/quorbel-server\n"));
    EXPECT_TRUE(readText(root + "/share/quorbel/private-bus.conf")
                    .contains("<servicedir>" + prefix + "/share/dbus-1/services</servicedir>"));
    const QString pc = readText(root + "/lib/pkgconfig/quorbel.pc");
    // The newline at the end here too means the line must end exactly at the prefix's folder.
    EXPECT_TRUE(pc.contains("libdir=" + prefix + "/lib\n")) << pc.toStdString();
    EXPECT_TRUE(pc.contains("includedir=" + prefix + "/include\n")) << pc.toStdString();
    for (const char* page : ManualPages) {
        const QString text = readText(root + "/share/man/man1/" + page);
        EXPECT_FALSE(text.isEmpty()) << page;
        // An '@' in a page counts as a placeholder that configuration never filled in.
        EXPECT_FALSE(text.contains('@')) << page << " has a folder left to fill in";
        // Fails only when "/usr/local" appears while the prefix is something else; for an
        // installation at /usr/local this check cannot fail.
        EXPECT_FALSE(text.contains("/usr/local") && prefix != "/usr/local") << page;
        // The prefix is escaped because a temporary folder's path may hold characters such as '.'
        // that would otherwise act as regular expression syntax.
        EXPECT_TRUE(text.contains(
            QRegularExpression(QRegularExpression::escape(prefix) + "/(lib|share)/quorbel")))
            << page << " does not name the folders below " << prefix.toStdString();
    }
}

// The kit's library: its SONAME, and only the public API visible (the dialogs and the bus
// bridge inside stay hidden).
void expectKitLibrary(const QString& library) {
    // readelf -d prints the dynamic section, where the SONAME appears as "Library soname: [...]".
    const test::Finished dynamic = runProgram("readelf", {"-d", library});
    ASSERT_EQ(dynamic.exitCode, 0) << dynamic.err.toStdString();
    EXPECT_TRUE(dynamic.out.contains("Library soname: [libquorbel.so.1]"))
        << dynamic.out.toStdString();
    // -D lists dynamic symbols, -C demangles them so C++ names can be matched as written below,
    // and --defined-only leaves out the symbols the library imports.
    const test::Finished symbols = runProgram("nm", {"-D", "-C", "--defined-only", library});
    ASSERT_EQ(symbols.exitCode, 0) << symbols.err.toStdString();
    for (const char* exported :
         {"quorbel::createObject(", "quorbel::ClassRegistry::instance()",
          "quorbel::registerAgentsInProcess()", "quorbel::AgentsOnBus::AgentsOnBus(",
          "quorbel::Dispatch::invoke(", "typeinfo for quorbel::AutomationError"})
        EXPECT_TRUE(symbols.out.contains(exported)) << exported << " is not exported";
    // These are substring matches, so any demangled symbol that contains one of these names counts
    // as exported.
    for (const char* hidden : {"FormConstructSphere", "BusBridge", "ConstructionAgent", "RegEntry"})
        EXPECT_FALSE(symbols.out.contains(hidden)) << hidden << " is exported";
}

// The kit's files below an installation's root.
const char* const KitFiles[] = {"lib/libquorbel.so",
                                "include/quorbel/Quorbel.h",
                                "include/quorbel/kit/AgentsInProcess.h",
                                "include/quorbel/kit/AgentsOnBus.h",
                                "include/quorbel/automation/Dispatch.h",
                                "include/quorbel/automation/Variant.h",
                                "include/quorbel/automation/VariantArray.h",
                                "include/quorbel/automation/AutomationError.h",
                                "include/quorbel/automation/ClassRegistry.h",
                                "include/quorbel/automation/QuorbelExport.h",
                                "include/quorbel/report/LodraneDraw.h",
                                "lib/pkgconfig/quorbel.pc",
                                "lib/cmake/Quorbel/QuorbelConfig.cmake",
                                "lib/cmake/Quorbel/QuorbelConfigVersion.cmake",
                                "lib/cmake/Quorbel/QuorbelTargets.cmake"};

}  // namespace

// `cmake --install --prefix` writes the prefix given then into the manual pages, the
// activation file and the bus configuration.
TEST(PackageTest, anInstallationNamesItsOwnPrefix) {
    // QTemporaryDir deletes the tree when the test ends; isValid() is false if the folder could
    // not be created.
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const test::Finished install =
        runProgram(QUORBEL_CMAKE_COMMAND, {"--install", buildPath(""), "--prefix", prefix.path()});
    ASSERT_EQ(install.exitCode, 0) << install.out.toStdString() << install.err.toStdString();
    // Root and prefix are the same path because cmake installs straight into the prefix, with no
    // staging folder.
    expectFilesNameThePrefix(prefix.path(), prefix.path());
    for (const char* program : {"quorbel-host", "quorbel-reg", "quorbel-gallery"})
        EXPECT_TRUE(QFileInfo(prefix.filePath(QString("bin/") + program)).isExecutable())
            << program;
    for (const char* file : KitFiles) EXPECT_TRUE(QFileInfo::exists(prefix.filePath(file))) << file;
    // Checks the file with the version in its name, while KitFiles only requires lib/libquorbel.so
    // to exist.
    expectKitLibrary(prefix.filePath("lib/libquorbel.so.1"));
}

// The Debian package, built by CPack from this build: its dependencies, its files, and a
// working program when unpacked (what apt-get install would put below /usr).
TEST(PackageTest, theDebianPackageHoldsAWorkingInstallation) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // Allows 240000 ms, four times runProgram's default, because building the package takes longer
    // than running a program.
    const test::Finished cpack =
        runProgram(QUORBEL_CPACK_COMMAND,
                   {"-G", "DEB", "-B", work.path(), "--config", buildPath("CPackConfig.cmake")},
                   QProcessEnvironment::systemEnvironment(), 240000);
    ASSERT_EQ(cpack.exitCode, 0) << cpack.out.toStdString() << cpack.err.toStdString();
    // Exactly one package must match; with more than one, the choice of which to inspect would be
    // arbitrary.
    const QStringList debs = QDir(work.path()).entryList({"quorbel_*.deb"}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << cpack.out.toStdString();
    const QString deb = work.filePath(debs.first());

    // Dependencies: what dpkg-shlibdeps found the programs to need, and the bus.
    const test::Finished depends = runProgram("dpkg-deb", {"-f", deb, "Depends"});
    ASSERT_EQ(depends.exitCode, 0) << depends.err.toStdString();
    QStringList packages;
    for (const QString& item : depends.out.trimmed().split(", "))
        packages << item.section(' ', 0, 0);
    EXPECT_TRUE(depends.out.contains("default-dbus-session-bus | dbus-session-bus"))
        << depends.out.toStdString();
    for (const char* package : {"dbus", "libc6", "libstdc++6", "libqt6core6", "libqt6gui6",
                                "libqt6widgets6", "libqt6dbus6", "libsqlite3-0"})
        EXPECT_TRUE(packages.contains(package)) << package << " in " << depends.out.toStdString();

    // dpkg-deb -c lists the archive as ls does, with symbolic links shown as "name -> target",
    // which is the form used in the expected list.
    const test::Finished contents = runProgram("dpkg-deb", {"-c", deb});
    ASSERT_EQ(contents.exitCode, 0) << contents.err.toStdString();
    QStringList expected{"./usr/bin/quorbel-host -> ../lib/quorbel/quorbel-host",
                         "./usr/bin/quorbel-reg -> ../lib/quorbel/quorbel-reg",
                         "./usr/bin/quorbel-gallery -> ../lib/quorbel/quorbel-gallery",
                         "./usr/lib/quorbel/quorbel-server",
                         "./usr/lib/quorbel/libLodrane.so",
                         "./usr/lib/quorbel/ENU110000.str",
                         "./usr/lib/quorbel/ENUHV.chm",
                         "./usr/share/dbus-1/services/org.quorbel.Quorbel.service",
                         "./usr/share/quorbel/report-defaults.reg",
                         "./usr/share/quorbel/private-bus.conf",
                         "./usr/share/doc/quorbel/copyright",
                         "./usr/lib/libquorbel.so.1 -> libquorbel.so.1.0"};
    // The kit's files appear below ./usr/, the prefix the package installs to.
    for (const char* file : KitFiles) expected << QString("./usr/") + file;
    // Manual pages compressed, as Debian ships them.
    for (const char* page : ManualPages)
        expected << QString("./usr/share/man/man1/%1.gz").arg(page);
    for (const QString& path : expected)
        EXPECT_TRUE(contents.out.contains(path)) << path.toStdString();
    // Any listed path containing "Test" fails the test; this is a coarse substring check.
    EXPECT_FALSE(contents.out.contains("Test")) << "a test program is in the package";

    // The library's shlibs entry, for packages built against the kit.
    const test::Finished shlibs = runProgram("dpkg-deb", {"-I", deb, "shlibs"});
    // Reads the shlibs control file and checks only how it begins.
    EXPECT_TRUE(shlibs.out.startsWith("libquorbel 1 quorbel")) << shlibs.out.toStdString();

    const QString root = work.filePath("root");
    // dpkg -x unpacks without installing anything, so root/usr stands in for the /usr a real
    // install would fill.
    const test::Finished unpack = runProgram("dpkg", {"-x", deb, root});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.err.toStdString();
    expectKitLibrary(root + "/usr/lib/libquorbel.so.1");
    for (const char* page : ManualPages) {
        const QString compressed = root + "/usr/share/man/man1/" + page + ".gz";
        const test::Finished gunzip = runProgram("gzip", {"-d", compressed});
        ASSERT_EQ(gunzip.exitCode, 0) << page << ": " << gunzip.err.toStdString();
    }
    // Files are read below root/usr, but the text inside them must name "/usr", where the package
    // installs.
    expectFilesNameThePrefix(root + "/usr", "/usr");
    // Runs the program through its bin symbolic link, which points to ../lib/quorbel, so the link
    // itself is tested too.
    expectManualListsTheOptions(root + "/usr/bin/quorbel-host",
                                root + "/usr/share/man/man1/quorbel-host.1");
    expectManualListsTheOptions(root + "/usr/bin/quorbel-gallery",
                                root + "/usr/share/man/man1/quorbel-gallery.1");
    expectManualListsTheOptions(root + "/usr/bin/quorbel-reg",
                                root + "/usr/share/man/man1/quorbel-reg.1");
}
