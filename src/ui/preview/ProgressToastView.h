#pragma once

#include "ui/preview/RunProgress.h"
#include "ui/preview/ToastCapsule.h"

#include <QPointer>

class QVariantAnimation;

namespace quorvane {

class CapsuleButton;
class ProgressBar;

// The capsule shown while a run goes on: the progress sentence (or the progress object's notice in
// its place), a 96-px progress bar, and "Arrêter" with its "esc" hint, which emits `stopRequested`.
//
// The sentence keeps the width of "Rangement en cours, <total> sur <total>" so that the capsule
// does not grow as the count goes up (the toast panel is sized once), or of the busy notices when
// they are wider, so that a notice is read in full without moving the bar or the button. A notice
// wider still makes the toast grow (and report its new size). For assistive technologies the sentence
// is one element whose name is always the progress sentence, also while a notice shows. The bar
// moves linearly to each new count over the motion set's fast duration.
class ProgressToastView final : public ToastCapsule
{
    Q_OBJECT
public:
    explicit ProgressToastView(RunProgress* progress, QWidget* parent = nullptr);

    RunProgress* progress() const { return m_progress; }
    // The text drawn now and the element that carries the sentence for assistive technologies.
    QString shownText() const;
    QWidget* sentenceElement() const { return m_sentence; }
    ProgressBar* bar() const { return m_bar; }
    CapsuleButton* stopButton() const { return m_stopButton; }

    static constexpr double barWidth = 96;
    static constexpr double textSize = 13;

signals:
    void stopRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followDone();
    void followNotice();

    QPointer<RunProgress> m_progress;
    QWidget* m_sentence;
    ProgressBar* m_bar;
    CapsuleButton* m_stopButton;
    QVariantAnimation* m_barAnimation;
};

} // namespace quorvane
