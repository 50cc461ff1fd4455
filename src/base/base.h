// Pure helpers that every layer above the platform may use: text, byte
// counts and masks and page-aligned read memory. Nothing here talks to the system.
#pragma once

#include "base/byte_count.h"
#include "base/byte_mask.h"
#include "base/byte_order.h"
#include "base/read_block.h"
#include "base/text.h"
