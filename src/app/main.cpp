#include "app/app.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    // Before anything else, so that no temporary file or folder outlives a
    // run stopped by SIGINT or SIGTERM.
    gambix::platform::installInterruptCleanup();
    return gambix::runProgram(argc, argv);
}
