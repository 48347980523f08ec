#pragma once

#include "platform/desktop/Appearance.h"
#include "ui/foundation/CheckState.h"

#include <QWidget>

namespace quorvane {

// The 16 px check-box glyph in front of rows and group headers: a rounded square (4 px corners),
// empty with a 1.5 px grey inner border when unchecked, filled with the accent and holding a bold
// check mark or minus when checked or mixed. It only shows the state; the row handles clicks and
// keys and announces its own state, so the glyph is hidden from accessibility.
class CheckboxMark : public QWidget
{
    Q_OBJECT
public:
    explicit CheckboxMark(CheckState state = CheckState::unchecked, QWidget* parent = nullptr);

    CheckState state() const { return m_state; }
    void setState(CheckState state);

    QSize sizeHint() const override { return {int(side), int(side)}; }

    static constexpr double side = 16;
    static constexpr double cornerRadius = 4;
    static constexpr double uncheckedBorder = 1.5;

    // Draws the glyph in a 16 px square at `origin`.
    static void paint(QPainter& painter, const QPointF& origin, CheckState state,
                      const platform::Appearance::Settings& settings);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CheckState m_state;
};

} // namespace quorvane
