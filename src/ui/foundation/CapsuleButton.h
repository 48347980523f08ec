#pragma once

#include "ui/foundation/CapsuleButtonStyle.h"

#include <QAbstractButton>

class QVariantAnimation;

namespace quorvane {

// A push button drawn with `CapsuleButtonStyle`, optionally followed by a key hint ("esc") 8 px
// after its title. Its accessible name is the title alone. It follows the appearance in use and
// takes its press animation from the motion set in force when pressed.
class CapsuleButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QString keyHint READ keyHint WRITE setKeyHint NOTIFY keyHintChanged)
public:
    explicit CapsuleButton(const QString& title, CapsuleButtonStyle style = {}, QWidget* parent = nullptr);

    CapsuleButtonStyle style() const { return m_style; }
    void setStyle(const CapsuleButtonStyle& style);
    QString keyHint() const { return m_keyHint; }
    void setKeyHint(const QString& key);
    // A symbol drawn before the title at the title's size, 6 px from it ("arrow.left" of a back
    // button); none by default.
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& name);
    // The press progress drawn now: 0 at rest, 1 fully pressed.
    double pressProgress() const { return m_pressed; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr double hintSpacing = 8;
    static constexpr double symbolSpacing = 6;

signals:
    void keyHintChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF labelSize() const;
    void animatePress(bool down);

    CapsuleButtonStyle m_style;
    QString m_keyHint;
    QString m_symbol;
    double m_pressed = 0;
    QVariantAnimation* m_animation = nullptr;
};

} // namespace quorvane
