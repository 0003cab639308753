// zeltar-webapp: the reference exam server and its administration commands.
#include "command/WebappCommandLine.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return webapp::RunWebappCommand(QCoreApplication::arguments().mid(1), out, err);
}
