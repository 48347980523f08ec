// Serves one file at /model on the loopback interface, ranges honoured, until it is ended.
//   quorvane-model-server FILE [PORT]
// Prints the file's address once it listens.
#include "LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 2 || !QFileInfo(arguments.at(1)).isFile()) {
        std::fprintf(stderr, "usage: quorvane-model-server FILE [PORT]\n");
        return 2;
    }
    quorvane::test::LoopbackHttpServer server(arguments.value(2).toUShort());
    quorvane::test::LoopbackHttpServer::Route route;
    route.bodyFile = arguments.at(1);
    server.serve(QStringLiteral("/model"), route);
    std::printf("%s\n", qPrintable(server.url(QStringLiteral("/model")).toString()));
    std::fflush(stdout);
    return application.exec();
}
