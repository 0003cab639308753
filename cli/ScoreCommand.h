#pragma once

#include "CommandSupport.h"

/// score PACKAGE ANSWERS: marks a UTF-8 answers file, line N holding the answer to question N,
/// against the package's key and prints the result as JSON.
int RunScoreCommand(const CommandContext& context);
