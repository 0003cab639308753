#pragma once

#include "CommandSupport.h"

/// extract PACKAGE DIR: unpacks every file the way the exam loader does, creating DIR when missing.
int RunExtractCommand(const CommandContext& context);
