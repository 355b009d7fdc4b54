// Test helper: WriteIniString in a process of its own, so that a test running as root can
// write as another user (started through setpriv). Prints nothing; exit status 0 when the
// write succeeded, 1 when it returned 0, 2 on wrong use.
#include "services/modUtilities.h"

int main(int argc, char** argv) {
    if (argc != 5)
        return 2;
    return quorbel::WriteIniString(argv[1], argv[2], argv[3], argv[4]) != 0 ? 0 : 1;
}
