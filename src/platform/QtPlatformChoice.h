#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <optional>

namespace quorvane::platform {

// The Qt platform plugin to force before the application object exists: in a Wayland session the
// application runs on XWayland ("xcb"), where floating panels can be placed and kept on top, unless
// the user chose a platform with QT_QPA_PLATFORM. None when Qt's own choice stands.
std::optional<QByteArray> forcedQtPlatform(const QProcessEnvironment& environment);

} // namespace quorvane::platform
