#pragma once

#include <QString>
#include <QWidget>
#include <optional>

namespace quorvane {

// The caption under an illustration's scene: one line of text in 12 px medium, after an optional
// symbol, padded 12 across and 6 down, on a surface-coloured capsule with a small soft shadow. The
// text arrives already in the interface language and is drawn as it is. The widget leaves
// `outset()` pixels around the capsule for the shadow.
class Bubble final : public QWidget
{
    Q_OBJECT
public:
    explicit Bubble(const QString& text, const std::optional<QString>& symbol = std::nullopt,
                    QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    const std::optional<QString>& symbol() const { return m_symbol; }

    QSizeF capsuleSize() const;
    static int outset();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fit();

    QString m_text;
    std::optional<QString> m_symbol;
};

} // namespace quorvane
