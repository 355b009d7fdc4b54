#pragma once

#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <functional>
#include <thread>

namespace quorbel::test {

// Kills a writer in the middle of its writes, again and again, so that a test can show that
// a write leaves the old or the new content and never a mix. Each round forks a child that
// calls write(0), write(1), ... without end, kills it after a delay that moves on a little each
// round (so the kills land at different points of a write), waits for it and calls check().
inline void killDuringWrites(int rounds, const std::function<void(int)>& write,
                             const std::function<void()>& check) {
    for (int round = 0; round < rounds; ++round) {
        pid_t child = fork();
        if (child == 0) {
            try {
                for (int n = 0;; ++n) write(n);
            } catch (const std::exception&) {
                _exit(1);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + (round * 7919) % 40000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        check();
    }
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
