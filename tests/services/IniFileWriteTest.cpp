/*
 * Checks how WriteIniString chooses between replacing a file, writing into it in place and
 * refusing. It first checks the choice as a pure decision over file facts, then on real files
 * owned by this user or another. Replacing must keep the mode and group and leave no extra file;
 * writing in place keeps the inode and cuts the file to the new length. Tests that give a file to
 * another user, or act as one, need root and otherwise skip or take another path.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "services/FileWrite.h"
#include "services/modUtilities.h"

namespace quorbel {
namespace {

// The user "nobody" of Debian: the other user of these tests.
constexpr uid_t OtherUser = 65534;
// The matching group, set together with OtherUser so that neither the owner nor the group of the
// file is this process's.
constexpr gid_t OtherGroup = 65534;

// Reading the table, a missing file is replaced only when its folder is writable, and an existing
// file that cannot be written is refused. A writable file is replaced only when it is ours and its
// folder is writable, and is written in place otherwise.
TEST(IniFileWriteTest, shouldReplaceOnlyOurFilesInWritableFoldersAndElseWriteInPlace) {
    struct Case {
        FileFacts facts;
        WriteMethod expected;
    };
    // exists, ours, writable, folder writable
    const std::vector<Case> cases = {
        {{false, false, false, true}, WriteMethod::Replace},
        {{false, false, false, false}, WriteMethod::Refuse},
        {{true, true, true, true}, WriteMethod::Replace},
        {{true, true, true, false}, WriteMethod::InPlace},
        {{true, false, true, true}, WriteMethod::InPlace},
        {{true, false, true, false}, WriteMethod::InPlace},
        {{true, true, false, true}, WriteMethod::Refuse},
        {{true, false, false, false}, WriteMethod::Refuse},
    };
    for (const Case& c : cases) {
        const FileFacts& f = c.facts;
        EXPECT_EQ(ChooseWriteMethod(f), c.expected)
            << "exists " << f.exists << ", ours " << f.ours << ", writable " << f.writable
            << ", folder writable " << f.folderWritable;
    }
}

class IniFileOwnershipTest : public ::testing::Test {
  protected:
    // The file starts at 21 bytes, so the in-place test can check that a shorter write cuts it.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // Other users may reach the folder (QTemporaryDir makes it private).
        ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
        file_ = dir_.filePath("prog.ini").toStdString();
        QFile file(QString::fromStdString(file_));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[LastSeqUsed]\nSeq=17\n");
    }
    // Restores the folder mode that one test lowers to 0555; without this the temporary folder
    // could not be emptied and removed afterwards.
    void TearDown() override { chmod(QFile::encodeName(dir_.path()).constData(), 0755); }

    struct stat statOf() const {
        struct stat info {};
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_EQ(stat(file_.c_str(), &info), 0);
        return info;
    }
    std::string content() const {
        QFile file(QString::fromStdString(file_));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
    }
    static bool runningAsRoot() { return geteuid() == 0; }

    QTemporaryDir dir_;
    std::string file_;
};

// As root the file belongs to someone else, so it is not replaced even though root may write the
// folder. The unchanged inode, owner, group and mode afterwards show the in-place path.
TEST_F(IniFileOwnershipTest, shouldKeepTheOwnerAndModeOfAnotherUsersFile) {
    if (!runningAsRoot())
        GTEST_SKIP() << "only root can give a file to another user";
    ASSERT_EQ(chown(file_.c_str(), OtherUser, OtherGroup), 0);
    ASSERT_EQ(chmod(file_.c_str(), 0640), 0);
    const ino_t inode = statOf().st_ino;

    EXPECT_NE(WriteIniString(file_, "LastSeqUsed", "Seq", "18"), 0);

    const struct stat after = statOf();
    EXPECT_EQ(after.st_uid, OtherUser);
    EXPECT_EQ(after.st_gid, OtherGroup);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_ino, inode) << "written in place";
    EXPECT_EQ(content(), "[LastSeqUsed]\nSeq=18\n");
}

// Our file in a writable folder is replaced, and the new file carries the old mode and group. The
// single directory entry shows no temporary file remains.
TEST_F(IniFileOwnershipTest, shouldKeepModeAndGroupWhenReplacingOurFile) {
    // As root any group will do; another user keeps the file's own group.
    const gid_t group = runningAsRoot() ? OtherGroup : getegid();
    ASSERT_EQ(chown(file_.c_str(), geteuid(), group), 0);
    ASSERT_EQ(chmod(file_.c_str(), 0604), 0);

    EXPECT_NE(WriteIniString(file_, "LastSeqUsed", "Seq", "a longer value than before"), 0);

    const struct stat after = statOf();
    EXPECT_EQ(after.st_uid, geteuid());
    EXPECT_EQ(after.st_gid, group);
    EXPECT_EQ(after.st_mode & 07777, 0604u);
    EXPECT_EQ(content(), "[LastSeqUsed]\nSeq=a longer value than before\n");
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"prog.ini"});
}

// The folder is not writable, the file is ours and writable: written in place. Root may write
// anywhere, so as root the write runs as the other user (through setpriv) on a file of theirs.
TEST_F(IniFileOwnershipTest, shouldWriteInPlaceWhenTheFolderIsNotWritable) {
    // One byte shorter than the file SetUp writes, so an in-place write has to cut the file.
    const std::string shorter = "[LastSeqUsed]\nSeq=1\n";
    const ino_t inode = statOf().st_ino;
    int result = -1;
    // Root could write the folder anyway, so the helper runs as the other user, who owns the file
    // but not the root-owned folder. The helper's exit code 0 stands for a nonzero result.
    if (runningAsRoot()) {
        ASSERT_EQ(chown(file_.c_str(), OtherUser, OtherGroup), 0);
        QProcess helper;
        helper.start(QStringLiteral("setpriv"),
                     {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                      QStringLiteral(QUORBEL_INI_WRITE_HELPER), QString::fromStdString(file_),
                      "LastSeqUsed", "Seq", "1"});
        // Waits up to 30 seconds. waitForFinished also returns false when the process never
        // started, hence the message about setpriv.
        ASSERT_TRUE(helper.waitForFinished(30000)) << "setpriv (util-linux) could not run";
        ASSERT_EQ(helper.exitStatus(), QProcess::NormalExit);
        result = helper.exitCode() == 0 ? 1 : 0;
    } else {
        // Without root, lowering the folder to read and execute leaves this user unable to write
        // in it, while the file stays ours and writable.
        ASSERT_EQ(chmod(QFile::encodeName(dir_.path()).constData(), 0555), 0);
        result = WriteIniString(file_, "LastSeqUsed", "Seq", "1");
    }
    EXPECT_NE(result, 0);
    EXPECT_EQ(content(), shorter);
    EXPECT_EQ(statOf().st_ino, inode);
    EXPECT_EQ(statOf().st_size, static_cast<off_t>(shorter.size())) << "cut to the new length";
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"prog.ini"});
}

}  // namespace
}  // namespace quorbel
