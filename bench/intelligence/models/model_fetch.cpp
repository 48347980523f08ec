// Downloads and verifies one model file into a folder with the model store, as the application
// does, after removing what an earlier run left there.
//   quorvane-model-fetch URL SIZE SHA256 FOLDER
#include "intelligence/models/ModelStore.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

using namespace quorvane;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: quorvane-model-fetch URL SIZE SHA256 FOLDER\n");
        return 2;
    }
    const ModelFile file{
        QStringLiteral("model.gguf"), {QUrl(arguments.at(1))}, arguments.at(2).toLongLong(), arguments.at(3)};
    const ModelStore store(arguments.at(4), {}, ModelStore::availableSpace);
    QFile::remove(store.url(file));
    try {
        store.ensure(file, {}, {});
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    return 0;
}
