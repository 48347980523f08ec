#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace quorvane {

// The upper-case canonical text of a UUID: hexadecimal groups of 8-4-4-4-12 joined by hyphens.
QString uuidText(const QUuid& id);
// Reads exactly 36 characters in groups 8-4-4-4-12 joined by hyphens, hexadecimal digits in either
// case; anything else (braces, missing hyphens, other lengths) is none.
std::optional<QUuid> uuidFromText(const QString& text);

} // namespace quorvane
