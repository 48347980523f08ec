#pragma once

#include <QWidget>

namespace quorvane {

// A toast's one line of text at its ideal size, in the system font at 13 px and the primary text
// colour. It is its own accessible text.
class ToastText final : public QWidget
{
    Q_OBJECT
public:
    explicit ToastText(const QString& text = {}, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr double fontSize = 13;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace quorvane
