#pragma once

#include "ui/rosette/RosacePetal.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

namespace quorvane {

// The round button in the hole of the rosette. It describes the petal that has the focus (its label,
// and its detail when enabled or the reason it is unavailable when not) or, when no petal has the
// focus, shows a magnifying glass over "Rechercher". Clicking it asks to type a command. Its
// accessible name is always "Rechercher ou écrire une commande".
//
// The disc is 112 px wide, filled with the surface colour, ringed inside with the selected border
// and lifted by a soft shadow; the widget is a little larger to hold the shadow and only the disc
// takes clicks.
class RosaceCenterView : public QAbstractButton
{
    Q_OBJECT
public:
    RosaceCenterView(const std::optional<RosacePetal>& petal, std::function<void()> action,
                     QWidget* parent = nullptr);

    const std::optional<RosacePetal>& petal() const { return m_petal; }
    void setPetal(const std::optional<RosacePetal>& petal);
    void setAction(std::function<void()> action) { m_action = std::move(action); }

    static constexpr double diameter = 112;
    static constexpr double margin = 8; // room for the shadow around the disc
    static constexpr double horizontalPadding = 8;
    static constexpr int maximumLines = 2;
    static constexpr double minimumScale = 0.8;

    // One text of the disc as it is laid out: its lines (the last one cut with an ellipsis when the
    // text does not fit in two lines at 80 %), the size it is set in and its weight.
    struct Text
    {
        QStringList lines;
        double size = 0;
        QFont::Weight weight = QFont::Normal;
        QFont font() const;
        friend bool operator==(const Text&, const Text&) = default;
    };
    // The text in at most `maximumLines` lines of `width`, shrunk down to `minimumScale` of its size
    // before it is cut.
    static Text fitted(const QString& text, double size, QFont::Weight weight, double width);
    // What the disc shows for a petal: its label (13 px when enabled, 11 when not) and the second line
    // (10 px; absent when empty).
    static Text labelText(const RosacePetal& petal);
    static std::optional<Text> secondText(const RosacePetal& petal);

    static QString accessibleLabel();

    // The disc's faces, also drawn by the small rosette of the actions editor. The search glyph over
    // "Rechercher", centred on `centre`.
    static void paintSearchFace(QPainter& painter, const QPointF& centre, const QColor& color);
    // Texts stacked 2 px apart, each line centred in `width`, the whole block centred on `centre`.
    static void paintTexts(QPainter& painter, const QPointF& centre,
                           const QList<std::pair<Text, QColor>>& texts, double width);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    std::optional<RosacePetal> m_petal;
    std::function<void()> m_action;
};

} // namespace quorvane
