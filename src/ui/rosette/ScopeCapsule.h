#pragma once

#include "ui/rosette/RosaceModel.h"

#include <QWidget>
#include <optional>

class QAbstractButton;
class QVariantAnimation;

namespace quorvane {

class CapsuleButton;
class ProgressBar;

// The capsule under the rosette that says what it acts on (the model's scope text), optionally with
// a button, and shows background work. One of three forms, in this order of precedence:
// - work: a small spinner and the text, 40 px high; while the selection's contents are read, the
//   text is as wide as the sentence for "total of total" (so the capsule does not grow while the
//   count goes up) with a progress bar under it, moved over the motion set's fast duration;
// - prominent: the text at 15 px and a primary capsule button;
// - small: the text at 11 px and, with an action, a small accent text button; fully transparent
//   (button included) when the text is empty.
// All wear a capsule filled with the surface colour, a 1 px border inside and a soft shadow. The
// widget is a little larger than the capsule to hold the shadow; `capsuleRect` is the capsule.
class ScopeCapsule : public QWidget
{
    Q_OBJECT
public:
    enum class Form
    {
        work,
        prominent,
        small
    };

    explicit ScopeCapsule(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    // The text as drawn: one line, or two when one is too short for it; the last one may end with
    // an ellipsis. Line breaks in the text (a folder's name may hold some) show as marks within
    // the lines.
    const QStringList& lines() const { return m_lines; }
    const std::optional<RosaceModel::ScopeAction>& action() const { return m_action; }
    const std::optional<RosaceModel::Work>& work() const { return m_work; }
    // Shows these values (the model's scope, scope action and work).
    void set(const QString& text, const std::optional<RosaceModel::ScopeAction>& action,
             const std::optional<RosaceModel::Work>& work);

    Form form() const;
    // Whether the capsule is drawn at all (the small form with an empty text is not).
    bool isOpaque() const;
    QRectF capsuleRect() const;
    // Where the text's lines are drawn, in the widget.
    QRectF textRect() const { return m_textRect; }
    // The reading's progress as drawn now, and where it is heading.
    double shownFraction() const { return m_shownFraction; }
    static double fraction(const RosaceModel::Work& work);
    // The width reserved for the reading sentence: that of "total of total" at 13 px.
    static double readingWidth(int total);

    QSize sizeHint() const override;

    static constexpr double margin = 8; // room for the shadow around the capsule
    static constexpr double workHeight = 40;
    static constexpr double smallMinimumHeight = 26;
    static constexpr double spinnerSide = 16;

signals:
    // The action's button was pressed.
    void actionTriggered();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void relayout();
    void setShownFraction(double fraction);
    void updateSpinner();

    QString m_text;
    QStringList m_lines;
    std::optional<RosaceModel::ScopeAction> m_action;
    std::optional<RosaceModel::Work> m_work;
    QSizeF m_capsule;
    QRectF m_textRect;
    QRectF m_spinnerRect;
    double m_shownFraction = 0;
    double m_spin = 0;
    CapsuleButton* m_primaryButton;
    QAbstractButton* m_textButton;
    ProgressBar* m_progressBar;
    QVariantAnimation* m_progressAnimation;
    QVariantAnimation* m_spinner;
};

} // namespace quorvane
