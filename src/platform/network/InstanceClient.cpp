#include "platform/network/InstanceClient.h"

#include "platform/network/InstanceFolder.h"
#include "platform/network/InstanceFrames.h"

#include <QFile>

namespace quorvane::platform {

InstanceClient::Result InstanceClient::deliver(const QString& folder, const InstanceRequest& request,
                                               std::chrono::milliseconds timeout,
                                               std::chrono::milliseconds waitLimit)
{
    if (InstanceFolder::check(folder))
        return Result::refused;
    const QByteArray message = InstanceFrames::encode(request.toFrames());
    const QByteArray acknowledgement = InstanceFrames::encode({InstanceRequest::acknowledgement()});
    return InstanceHandOver::deliver(
        QFile::encodeName(InstanceFolder::lockPath(folder)).toStdString(),
        QFile::encodeName(InstanceFolder::socketPath(folder)).toStdString(),
        std::string_view(message.constData(), std::size_t(message.size())),
        std::string_view(acknowledgement.constData(), std::size_t(acknowledgement.size())), timeout,
        waitLimit);
}

} // namespace quorvane::platform
