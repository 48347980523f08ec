#pragma once

#include "platform/FileRevealer.h"

#include <QStringList>

namespace quorvane::test {

// Records the files it is asked to reveal.
class FakeFileRevealer final : public platform::FileRevealer
{
public:
    void reveal(const QString& file) override { revealed.append(file); }
    void revealFiles(const QStringList& files) override { revealedTogether.append(files); }

    QStringList revealed;
    QList<QStringList> revealedTogether;
};

} // namespace quorvane::test
