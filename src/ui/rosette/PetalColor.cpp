#include "ui/rosette/PetalColor.h"

#include <QCoreApplication>

namespace quorvane {

namespace {

struct ColorRow
{
    PetalColor color;
    const char* raw;
    const char* title;
};

const ColorRow rows[] = {
    {PetalColor::lagoon, "lagoon", QT_TRANSLATE_NOOP("PetalColor", "Lagon")},
    {PetalColor::blue, "blue", QT_TRANSLATE_NOOP("PetalColor", "Bleu")},
    {PetalColor::violet, "violet", QT_TRANSLATE_NOOP("PetalColor", "Violet")},
    {PetalColor::pink, "pink", QT_TRANSLATE_NOOP("PetalColor", "Rose")},
    {PetalColor::red, "red", QT_TRANSLATE_NOOP("PetalColor", "Rouge")},
    {PetalColor::orange, "orange", QT_TRANSLATE_NOOP("PetalColor", "Orange")},
    {PetalColor::yellow, "yellow", QT_TRANSLATE_NOOP("PetalColor", "Jaune")},
    {PetalColor::green, "green", QT_TRANSLATE_NOOP("PetalColor", "Vert")},
};

const ColorRow& row(PetalColor color)
{
    return rows[static_cast<int>(color)];
}

} // namespace

const QList<PetalColor>& allPetalColors()
{
    static const QList<PetalColor> all = [] {
        QList<PetalColor> list;
        for (const ColorRow& r : rows)
            list.append(r.color);
        return list;
    }();
    return all;
}

QString rawValue(PetalColor color)
{
    return QLatin1String(row(color).raw);
}

std::optional<PetalColor> petalColorFromRawValue(const QString& raw)
{
    for (const ColorRow& r : rows) {
        if (raw == QLatin1String(r.raw))
            return r.color;
    }
    return std::nullopt;
}

QString title(PetalColor color)
{
    return QCoreApplication::translate("PetalColor", row(color).title);
}

size_t qHash(PetalColor color, size_t seed)
{
    return qHash(rawValue(color), seed);
}

} // namespace quorvane
