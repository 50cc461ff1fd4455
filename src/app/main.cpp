#include "app/app.h"

int main(int argc, char** argv) { return gambix::runProgram(argc, argv); }
