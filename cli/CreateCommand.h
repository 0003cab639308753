#pragma once

#include "CommandSupport.h"

/// create OUT --from DIR: builds a package from the pages, audio and exam.ini in DIR and prints
/// the new exam's guid.
int RunCreateCommand(const CommandContext& context);
