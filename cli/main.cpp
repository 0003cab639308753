/*
 * Entry point: starts the Qt core application and hands its arguments, minus the program name, to
 * RunPackTool.
 */
#include "PackTool.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    const QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunPackTool(QCoreApplication::arguments().mid(1), out, err);
}
