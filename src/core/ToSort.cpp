#include "core/ToSort.h"

#include "core/Paths.h"
#include "core/ProposalBuilder.h"
#include "core/TextRules.h"
#include "platform/RecentlyUsed.h"

#include <QCoreApplication>

namespace quorvane {

bool ToSort::Activity::isStale(const QDateTime& now) const
{
    return date.msecsTo(now) > staleAfterSeconds * 1000;
}

const QString& ToSort::folderName()
{
    static const QString name = QCoreApplication::translate("quorvane::ToSort", "À trier");
    return name;
}

Proposal ToSort::propose(const QList<Path>& files)
{
    const QString name = text::nfc(folderName());
    ProposalBuilder builder(files);
    for (const Path& file : files) {
        if (!builder.admit(file))
            continue;
        const Path folder = parentPath(file);
        if (text::nfc(lastComponent(folder)) == name) {
            builder.skip(file, SkippedFile::Reason::Kind::alreadyInPlace);
            continue;
        }
        builder.add(FileOperation::move(
            file, appendingComponent(appendingComponent(folder, folderName()), lastComponent(file))));
    }
    return builder.finish();
}

std::optional<ToSort::Activity> ToSort::activity(const Path& file)
{
    const platform::FileStatusReader& reader = platform::FileStatusReader::current();
    const auto status = reader.status(file);
    if (!status)
        return std::nullopt;
    const QDateTime arrival = reader.dateAdded(file).value_or(status->modificationDate());
    const auto lastUsed = platform::RecentlyUsed::current().lastUsedDate(file);
    if (lastUsed && arrival.msecsTo(*lastUsed) > 60 * 1000)
        return Activity{Activity::Kind::opened, *lastUsed};
    return Activity{Activity::Kind::arrived, arrival};
}

size_t qHash(ToSort::Activity::Kind kind, size_t seed)
{
    return ::qHash(static_cast<int>(kind), seed);
}

} // namespace quorvane
