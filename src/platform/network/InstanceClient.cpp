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
    const QByteArray receipt = InstanceFrames::encode({InstanceRequest::receipt()});
    const QByteArray confirmation = InstanceFrames::encode({InstanceRequest::confirmation()});
    const QByteArray acknowledgement = InstanceFrames::encode({InstanceRequest::acknowledgement()});
    const auto view = [](const QByteArray& bytes) {
        return std::string_view(bytes.constData(), std::size_t(bytes.size()));
    };
    return InstanceHandOver::deliver(
        QFile::encodeName(InstanceFolder::lockPath(folder)).toStdString(),
        QFile::encodeName(InstanceFolder::socketPath(folder)).toStdString(),
        {view(message), view(receipt), view(confirmation), view(acknowledgement)}, timeout, waitLimit);
}

} // namespace quorvane::platform
