#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "ScenarioRunner.h"

namespace quorbel {

// The last resort when the event loop itself stops turning (a busy loop, a deadlock): after
// the scenario's time-out and a grace period the process ends with a message on stderr.
class HangGuard {
  public:
    explicit HangGuard(std::chrono::milliseconds after) {
        thread_ = std::thread([this, after] {
            std::unique_lock lock(mutex_);
            if (!wake_.wait_for(lock, after, [this] { return done_; })) {
                std::fprintf(stderr, "quorbel-host: the scenario hung; the event loop stopped\n");
                std::fflush(stderr);
                std::_Exit(scenarioexit::Hung);
            }
        });
    }
    ~HangGuard() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

// How long after the scenario's time-out the last watchdog waits.
constexpr auto HangGrace = std::chrono::seconds(10);

}  // namespace quorbel
