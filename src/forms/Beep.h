#pragma once

namespace quorbel {

// The system beep that tells the operator a key or an action was refused.
void Beep();

// How many beeps sounded in this process; lets tests see a refusal that makes no other mark.
int BeepCount();

}  // namespace quorbel
