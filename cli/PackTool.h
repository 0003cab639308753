#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

/// Runs the package tool on its arguments (the program name excluded). Returns the exit code:
/// 0 success, 1 bad input or a failed check, 2 a usage error.
int RunPackTool(const QStringList& args, QTextStream& out, QTextStream& err);

/// The usage text printed by --help and after a usage error.
QString PackToolUsage();
