#pragma once

#include "ui/preview/ToastCapsule.h"

#include <QPointer>

namespace quorvane {

class CapsuleButton;
class RosaceModel;
class ToastText;

// The capsule shown when the user closed the rosette while the analysis behind the chosen action
// still runs: a small spinning indicator, the action's title followed by the rosette's status line
// (" · " between them, the title alone while the line is empty), and "Arrêter", which emits
// `stopRequested`. The text follows the rosette model's scope, and the toast reports each new
// fitting size it takes. For assistive technologies the capsule is one element named "<title>
// continue. L'aperçu s'ouvrira à la fin." (also the sentence announced with it).
class WaitingToastView final : public ToastCapsule
{
    Q_OBJECT
public:
    WaitingToastView(const QString& title, RosaceModel* rosace, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString shownText() const;
    CapsuleButton* stopButton() const { return m_stopButton; }
    // The capsule's accessible name for an action's title.
    static QString announcement(const QString& title);

signals:
    void stopRequested();

private:
    void followScope();

    QString m_title;
    QPointer<RosaceModel> m_rosace;
    QWidget* m_spinner;
    ToastText* m_text;
    CapsuleButton* m_stopButton;
};

} // namespace quorvane
