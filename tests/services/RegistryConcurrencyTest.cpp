// The host and the server share the registry from two processes. These tests run real
// processes (fork) against one database file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "TestGuards.h"
#include "services/RegEntry.h"
#include "services/RegistryStore.h"

namespace quorbel {
namespace {

// A one-way channel from a child process to the test.
class Pipe {
  public:
    // If pipe fails, both descriptors stay -1, so closeFd skips them and receive yields -1 at
    // once.
    Pipe() { EXPECT_EQ(pipe(fds_), 0); }
    // Both ends go through closeFd, so an end already closed by closeRead or closeWrite is not
    // closed a second time.
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    // Writes the raw bytes of one int; receive reads back exactly sizeof(int) bytes, which matches
    // because a forked child runs the same binary.
    void send(int value) { (void)!write(fds_[1], &value, sizeof value); }
    // The next number sent, or -1 once every writer has gone.
    int receive() {
        // A short read, an error and end of file all give -1, so callers cannot tell a failed read
        // from a closed pipe.
        int value = -1;
        return read(fds_[0], &value, sizeof value) == sizeof value ? value : -1;
    }
    void closeRead() { closeFd(fds_[0]); }
    void closeWrite() { closeFd(fds_[1]); }

  private:
    static void closeFd(int& fd) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    // Index 0 is the read end and index 1 the write end, as pipe() fills them.
    int fds_[2] = {-1, -1};
};

// Runs body in a child process, which ends with 0 when body returns and 1 when it throws.
// The test's own connection is dropped first: a database connection must not cross a fork.
pid_t runInChild(const std::function<void()>& body) {
    // The parent and the child each open their own connection the next time the store is used.
    RegistryStore::reset();
    pid_t pid = fork();
    if (pid == 0) {
        // Failed gtest expectations inside body are not seen by the parent; only this exit code
        // reaches it.
        int code = 0;
        try {
            body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child process failed: %s\n", e.what());
            code = 1;
        }
        // _exit skips the static destructors and atexit handlers copied from the parent, so the
        // child neither runs gtest's end-of-program work nor flushes the parent's buffered output
        // a second time.
        _exit(code);
    }
    return pid;
}

int exitCodeOf(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal, such as the SIGKILL below, is not WIFEXITED and gives -1, a code
    // neither _exit(0) nor _exit(1) produces.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string integrityOf(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    std::string result = sqlite3_step(stmt) == SQLITE_ROW
                             ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))
                             : sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

// Each call uses a fresh RegEntry and creates the key if it is absent, so every write makes its
// own trip through the store.
void writeValue(const std::string& name, const std::string& data) {
    RegEntry reg;
    reg.CreateKey("Race");
    reg.SetString(name, data);
}

TEST(RegistryConcurrencyTest, shouldKeepEveryWriteOfTwoProcessesWritingTheSameKey) {
    test::TemporaryRegistry registry;
    constexpr int Writes = 100;
    Pipe gate;
    auto writer = [&](const std::string& prefix) {
        return runInChild([&, prefix] {
            // A receive on the gate returns only once every copy of the write end is closed: this
            // child's, the other child's and the parent's. That first happens at the parent's
            // closeWrite after both forks.
            gate.closeWrite();
            gate.receive();  // both start together, on a store that does not exist yet
            for (int i = 0; i < Writes; ++i)
                writeValue(prefix + std::to_string(i), prefix + " wrote " + std::to_string(i));
        });
    };
    pid_t first = writer("A");
    pid_t second = writer("B");
    gate.closeWrite();
    EXPECT_EQ(exitCodeOf(first), 0);
    EXPECT_EQ(exitCodeOf(second), 0);

    RegEntry reg;
    reg.OpenKey("Race");
    std::shared_ptr<VariantArray> rows;
    // 200 values means neither process lost a write to the other's conflicting write.
    EXPECT_EQ(reg.QueryValues(rows), 2 * Writes);
    for (const char* prefix : {"A", "B"}) {
        for (int i = 0; i < Writes; ++i) {
            std::string suffix = std::to_string(i);
            ASSERT_EQ(reg.GetString(prefix + suffix), prefix + std::string(" wrote ") + suffix);
        }
    }
}

// Kills a writer partway through an endless stream of writes and checks that every write it had
// finished is still there.
TEST(RegistryConcurrencyTest, shouldKeepEveryReturnedWriteOfAKilledWriter) {
    test::TemporaryRegistry registry;
    Pipe progress;
    pid_t child = runInChild([&] {
        progress.closeRead();
        for (int i = 0;; ++i) {
            writeValue("V" + std::to_string(i), std::to_string(i));
            // A number is sent only after writeValue has returned, so each number the parent reads
            // marks a write the child saw complete.
            progress.send(i);
        }
    });
    progress.closeWrite();
    int lastReturned = -1;
    // Waits for at least 151 finished writes so the kill lands in the middle of steady writing.
    while (lastReturned < 150) {
        int next = progress.receive();
        ASSERT_GE(next, 0) << "the writer ended early";
        lastReturned = next;
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // The kill closed the child's write end, so this drains numbers sent between the last read and
    // the kill, then stops at -1.
    for (int next = progress.receive(); next >= 0; next = progress.receive()) lastReturned = next;

    EXPECT_EQ(integrityOf(registry.path()), "ok");
    RegEntry reg;
    reg.OpenKey("Race");
    // The write in flight at the kill, number lastReturned + 1, may or may not be present and is
    // not checked.
    for (int i = 0; i <= lastReturned; ++i)
        ASSERT_EQ(reg.GetString("V" + std::to_string(i)), std::to_string(i));
    reg.SetString("After", "still writable");
    EXPECT_EQ(reg.GetString("After"), "still writable");
}

TEST(RegistryConcurrencyTest, shouldKeepNothingOfATransactionWhoseWriterWasKilled) {
    test::TemporaryRegistry registry;
    writeValue("Before", "kept");
    Pipe progress;
    pid_t child = runInChild([&] {
        progress.closeRead();
        auto store = RegistryStore::current();
        // The key and all 500 values belong to one transaction that the callback keeps open.
        store->transaction([&] {
            auto key = store->createPath(RegistryStore::HiveRoot, "SOFTWARE\\Zandrell\\Race");
            for (int i = 0; i < 500; ++i) store->setValue(key, "T" + std::to_string(i), "half");
            // Sent after the writes but before the callback returns; pause then holds the
            // transaction open until the kill.
            progress.send(1);
            pause();
        });
    });
    progress.closeWrite();
    // Waiting for the 1 makes sure the kill lands inside the open transaction, not before it.
    ASSERT_EQ(progress.receive(), 1);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);

    EXPECT_EQ(integrityOf(registry.path()), "ok");
    RegEntry reg;
    reg.OpenKey("Race");
    std::shared_ptr<VariantArray> rows;
    // Only "Before" is left: none of the 500 uncommitted values reached the file.
    EXPECT_EQ(reg.QueryValues(rows), 1);
    EXPECT_EQ(reg.GetString("Before"), "kept");
    EXPECT_EQ(reg.GetString("T0"), "");
    reg.SetString("After", "written");  // the dead writer's lock is gone
    EXPECT_EQ(reg.GetString("After"), "written");
}

}  // namespace
}  // namespace quorbel
