#pragma once

#include "CommandSupport.h"

/// verify PACKAGE: checks every entry's CRC and that every page and the audio TestInfo.Inf names
/// are in the package. Prints each problem on its own line, or "OK".
int RunVerifyCommand(const CommandContext& context);
