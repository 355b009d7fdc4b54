/*
 * Sounds the system beep and counts every one in a process-wide counter.
 */
#include "forms/Beep.h"

#include <QApplication>

namespace quorbel {

namespace {
int beeps = 0;
}

void Beep() {
    ++beeps;
    QApplication::beep();
}

int BeepCount() {
    return beeps;
}

}  // namespace quorbel
