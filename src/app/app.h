// The command front end: console, workspace, dispatch and help texts.
#pragma once

#include "app/console.h"
#include "app/dispatch.h"
#include "app/help.h"
#include "app/workspace.h"
