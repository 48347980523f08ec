#include "ui/foundation/CustomEasing.h"

#include <QtGlobal>
#include <array>
#include <cmath>
#include <mutex>
#include <optional>
#include <utility>

namespace quorvane {

namespace {

// The shapes that own a function. A place is written once, under `taking`, before its function is
// handed out, and never changes afterwards, so the functions read it without a lock.
template <class Shape>
struct Owners
{
    std::array<std::optional<Shape>, CustomEasing::capacity> shapes{};
    int taken = 0;
};

template <class Shape>
constinit Owners<Shape> ownersOf{};

constinit std::mutex taking;

template <class Shape, std::size_t I>
qreal evaluate(qreal progress)
{
    return ownersOf<Shape>.shapes[I]->valueForProgress(progress);
}

template <class Shape, std::size_t... I>
constexpr auto functionsFor(std::index_sequence<I...>)
{
    return std::array<QEasingCurve::EasingFunction, sizeof...(I)>{&evaluate<Shape, I>...};
}

template <class Shape>
constexpr auto functionsOf = functionsFor<Shape>(std::make_index_sequence<CustomEasing::capacity>());

// How far apart two shapes look. A spring's curve over its settling time depends on its bounce
// alone, so the nearest bounce gives almost the same curve.
double distance(const Spring& a, const Spring& b)
{
    return std::abs(a.bounce - b.bounce);
}

double distance(const CubicBezier& a, const CubicBezier& b)
{
    return std::abs(a.x1 - b.x1) + std::abs(a.y1 - b.y1) + std::abs(a.x2 - b.x2) + std::abs(a.y2 - b.y2);
}

template <class Shape>
QEasingCurve::EasingFunction functionFor(const Shape& shape)
{
    const std::lock_guard lock(taking);
    Owners<Shape>& owners = ownersOf<Shape>;
    for (int i = 0; i < owners.taken; ++i) {
        if (*owners.shapes[i] == shape)
            return functionsOf<Shape>[i];
    }
    if (owners.taken < CustomEasing::capacity) {
        owners.shapes[owners.taken] = shape;
        return functionsOf<Shape>[owners.taken++];
    }
    int nearest = 0;
    for (int i = 1; i < owners.taken; ++i) {
        if (distance(*owners.shapes[i], shape) < distance(*owners.shapes[nearest], shape))
            nearest = i;
    }
    qWarning("CustomEasing: more than %d timing curves of one kind; a new one follows the nearest",
             CustomEasing::capacity);
    return functionsOf<Shape>[nearest];
}

template <class Shape>
QEasingCurve curveFor(const Shape& shape)
{
    QEasingCurve curve;
    curve.setCustomType(functionFor(shape));
    return curve;
}

} // namespace

QEasingCurve CustomEasing::curve(const Spring& spring)
{
    return curveFor(spring);
}

QEasingCurve CustomEasing::curve(const CubicBezier& bezier)
{
    return curveFor(bezier);
}

} // namespace quorvane
