// The program's front end: the workspace, the command table and dispatch of
// one command line.
#pragma once

#include "app/dispatch.h"
#include "app/workspace.h"
