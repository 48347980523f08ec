#pragma once

#include <QRect>
#include <QWidget>

class QHBoxLayout;

namespace quorvane {

// The shape every toast shares: one row of items, centred vertically and 12 px apart, 16 px in from
// the leading end and `trailingPadding` from the trailing one, at least 48 px high, on a glass
// capsule (the opaque fallback of the desktop), with 16 px of empty margin all round that the toast
// panel keeps around the capsule. Subclasses fill `row()`.
//
// The panel is sized to the toast once; when what the toast shows later needs another size, the toast
// takes it and says so (`fittingSizeChanged`), so that the panel fits it again.
class ToastCapsule : public QWidget
{
    Q_OBJECT
public:
    static constexpr int spacing = 12;
    static constexpr int leadingPadding = 16;
    static constexpr int minimumCapsuleHeight = 48;
    static constexpr int margin = 16;
    static constexpr int bottomOffset = 40;

    // The capsule inside the widget's margin.
    QRect capsuleRect() const;
    int trailingPadding() const { return m_trailingPadding; }

    // The size the toast panel gives the toast, measured once: the widget's size hint.
    QSize fittingSize() const { return sizeHint(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Where the toast panel goes on a screen whose available area (y down) is `available`: centred
    // horizontally, its bottom edge 40 px above the bottom of the area.
    static QRect placement(const QSize& fitting, const QRect& available);

signals:
    // The fitting size is no longer the one the toast had: its content grew or shrank.
    void fittingSizeChanged(QSize fitting);

protected:
    explicit ToastCapsule(QWidget* parent = nullptr);

    QHBoxLayout* row() const { return m_row; }
    void setTrailingPadding(int padding);
    // Takes the fitting size; after the first time, a different one is announced. Subclasses call
    // it once built and after each change of what they show.
    void reportFittingSize();

    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_row;
    int m_trailingPadding = 8;
    QSize m_reportedSize;
};

} // namespace quorvane
