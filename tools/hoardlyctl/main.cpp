/*
 * Runs RunHoardlyCtl on the arguments after the program name, with the executable's folder as the
 * default program folder.
 */
#include "CtlCommands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = RunHoardlyCtl(app.arguments().mid(1), QCoreApplication::applicationDirPath(), out, err);
    out.flush();
    err.flush();
    return code;
}
