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

constexpr const char* ManualPages[] = {"quorbel-host.1", "quorbel-server.1", "quorbel-reg.1",
                                       "quorbel-gallery.1"};

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Every option a program's --help lists is in its manual page (roff writes "-" as "\-").
void expectManualListsTheOptions(const QString& program, const QString& page) {
    const test::Finished help = runProgram(program, {"--help"}, withoutDisplay());
    ASSERT_EQ(help.exitCode, 0) << program.toStdString() << ": " << help.err.toStdString();
    const QStringList options = test::listedOptions(help.out);
    EXPECT_FALSE(options.isEmpty()) << help.out.toStdString();
    const QString manual = readText(page);
    for (QString option : options)
        EXPECT_TRUE(manual.contains(option.replace("-", "\\-")))
            << page.toStdString() << " does not list " << option.toStdString();
}

// What the installed tree's files name: the installation's own folders below `prefix`, and
// nothing left of the build or of another prefix.
void expectFilesNameThePrefix(const QString& root, const QString& prefix) {
    const QString program = prefix + "/lib/quorbel";
    EXPECT_TRUE(readText(root + "/share/dbus-1/services/org.quorbel.Quorbel.service")
                    .contains("Exec=" + program + "/quorbel-server\n"));
    EXPECT_TRUE(readText(root + "/share/quorbel/private-bus.conf")
                    .contains("<servicedir>" + prefix + "/share/dbus-1/services</servicedir>"));
    for (const char* page : ManualPages) {
        const QString text = readText(root + "/share/man/man1/" + page);
        EXPECT_FALSE(text.isEmpty()) << page;
        EXPECT_FALSE(text.contains('@')) << page << " has a folder left to fill in";
        EXPECT_FALSE(text.contains("/usr/local") && prefix != "/usr/local") << page;
        EXPECT_TRUE(text.contains(
            QRegularExpression(QRegularExpression::escape(prefix) + "/(lib|share)/quorbel")))
            << page << " does not name the folders below " << prefix.toStdString();
    }
}

}  // namespace

// `cmake --install --prefix` writes the prefix given then into the manual pages, the
// activation file and the bus configuration.
TEST(PackageTest, anInstallationNamesItsOwnPrefix) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const test::Finished install =
        runProgram(QUORBEL_CMAKE_COMMAND, {"--install", buildPath(""), "--prefix", prefix.path()});
    ASSERT_EQ(install.exitCode, 0) << install.out.toStdString() << install.err.toStdString();
    expectFilesNameThePrefix(prefix.path(), prefix.path());
    for (const char* program : {"quorbel-host", "quorbel-reg", "quorbel-gallery"})
        EXPECT_TRUE(QFileInfo(prefix.filePath(QString("bin/") + program)).isExecutable())
            << program;
}

// The Debian package, built by CPack from this build: its dependencies, its files, and a
// working program when unpacked (what apt-get install would put below /usr).
TEST(PackageTest, theDebianPackageHoldsAWorkingInstallation) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const test::Finished cpack =
        runProgram(QUORBEL_CPACK_COMMAND,
                   {"-G", "DEB", "-B", work.path(), "--config", buildPath("CPackConfig.cmake")},
                   QProcessEnvironment::systemEnvironment(), 240000);
    ASSERT_EQ(cpack.exitCode, 0) << cpack.out.toStdString() << cpack.err.toStdString();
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
                         "./usr/share/quorbel/private-bus.conf"};
    for (const char* page : ManualPages) expected << QString("./usr/share/man/man1/") + page;
    for (const QString& path : expected)
        EXPECT_TRUE(contents.out.contains(path)) << path.toStdString();
    EXPECT_FALSE(contents.out.contains("Test")) << "a test program is in the package";

    const QString root = work.filePath("root");
    const test::Finished unpack = runProgram("dpkg", {"-x", deb, root});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.err.toStdString();
    expectFilesNameThePrefix(root + "/usr", "/usr");
    expectManualListsTheOptions(root + "/usr/bin/quorbel-host",
                                root + "/usr/share/man/man1/quorbel-host.1");
    expectManualListsTheOptions(root + "/usr/bin/quorbel-gallery",
                                root + "/usr/share/man/man1/quorbel-gallery.1");
    expectManualListsTheOptions(root + "/usr/bin/quorbel-reg",
                                root + "/usr/share/man/man1/quorbel-reg.1");
}
