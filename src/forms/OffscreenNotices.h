#pragma once

namespace quorbel {

// The offscreen platform cannot restack windows and says so on every raise(); in headless runs
// (tests, the gallery) that notice would bury real warnings. Drops only that notice.
void QuietOffscreenNotices();

}  // namespace quorbel
