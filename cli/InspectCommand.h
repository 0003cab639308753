#pragma once

#include "CommandSupport.h"

/// inspect PACKAGE: prints the exam information, the answer key and the entry names as one JSON object.
int RunInspectCommand(const CommandContext& context);
