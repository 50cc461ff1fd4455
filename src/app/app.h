// The program's front end: the workspace, the command table and dispatch of
// one command line.
#pragma once

#include "app/command_table.h"
#include "app/dispatch.h"
#include "app/usage.h"
#include "app/workspace.h"
