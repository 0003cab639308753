#pragma once

#include "CommandSupport.h"

/// pack DIR OUT: packs every file directly inside DIR, a TestInfo.Inf among them byte for byte.
int RunPackCommand(const CommandContext& context);
