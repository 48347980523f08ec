#pragma once

#include "platform/desktop/Appearance.h"

#include <QWidget>

namespace quorvane {

// A key drawn as a small cap: the keys as given ("⏎", "Ctrl+S", a shortcut's display text, never
// translated) in 11 px medium secondary text, 8 px in from the sides and 2 px from top and bottom,
// on the raised control fill in a rectangle with 4 px corners and the card outline. The command
// bar shows it on the chosen line, in its footer and on its save button; the settings show
// shortcuts with it. Decorative: the control or line around it is announced by its own text, so the
// cap is hidden from accessibility.
class KeyCap : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString keys READ keys WRITE setKeys NOTIFY keysChanged)
public:
    explicit KeyCap(const QString& keys = {}, QWidget* parent = nullptr);

    QString keys() const { return m_keys; }
    void setKeys(const QString& keys);

    static constexpr double horizontalPadding = 8;
    static constexpr double verticalPadding = 2;
    static constexpr double cornerRadius = 4;

    static QFont font();
    // The cap's size for these keys, in whole pixels.
    static QSize sizeFor(const QString& keys);
    // Draws a cap filling `bounds`, the keys centred in it.
    static void paint(QPainter& painter, const QRectF& bounds, const QString& keys,
                      const platform::Appearance::Settings& settings);

    QSize sizeHint() const override { return sizeFor(m_keys); }
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void keysChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_keys;
};

} // namespace quorvane
