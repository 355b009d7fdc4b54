#pragma once

#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <new>
#include <thread>

namespace quorbel::test {

// Kills a writer in the middle of its writes, again and again, so that a test can show that
// a write leaves the old or the new content and never a mix. Each round forks a child that
// calls write(0), write(1), ... without end, kills it after a delay that moves on a little each
// round (so the kills land at different points of a write), waits for it and calls check().
// The child marks in shared memory while it is inside a write: rounds go on until `kills`
// kills have landed inside one (at most four times as many rounds), and the number that did
// is returned, so a test can show that its kills interrupted writes.
inline int killDuringWrites(int kills, const std::function<void(int)>& write,
                            const std::function<void()>& check) {
    void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED)
        return 0;
    auto* writing = new (shared) std::atomic<int>(0);
    int landed = 0;
    for (int round = 0; landed < kills && round < 4 * kills; ++round) {
        writing->store(0);
        pid_t child = fork();
        if (child == 0) {
            try {
                for (int n = 0;; ++n) {
                    writing->store(1);
                    write(n);
                    writing->store(0);
                }
            } catch (const std::exception&) {
                _exit(1);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + (round * 7919) % 40000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (WIFSIGNALED(status) && writing->load() == 1)
            ++landed;
        check();
    }
    munmap(shared, sizeof(std::atomic<int>));
    return landed;
}

// Runs body in a child process as the user `name` (the test must run as root) and returns
// body's result, -1 when the child could not become that user or ended abnormally.
inline int runAsUser(const char* name, const std::function<int()>& body) {
    const passwd* user = getpwnam(name);
    if (!user)
        return -1;
    pid_t child = fork();
    if (child == 0) {
        if (setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0)
            _exit(255);
        // _exit: the child must not run the test program's exit handlers.
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) != 255 ? WEXITSTATUS(status) : -1;
}

}  // namespace quorbel::test
