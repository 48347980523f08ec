#pragma once

#include <QAbstractButton>
#include <functional>
#include <optional>

namespace quorvane {

// A card of the editor's "À ajouter" grid: a round badge with its icon and, when it adds, "Ajouter"
// at the end of the top row; under it the title on one line and the detail on two (in the danger
// colour when it warns), each ending with « … » when longer. The whole rounded rectangle is the
// button; a dashed outline marks the card that creates. Titles and details are otherwise shown as
// given.
class AddCard final : public QAbstractButton
{
    Q_OBJECT
public:
    using IconPainter = std::function<void(QPainter&, const QRectF& frame)>;

    struct Content
    {
        QString title;
        QString detail; // also the assistive hint
        IconPainter icon;
        std::optional<QString> accessibilityLabel; // none: the title
        bool showsAdd = true;
        bool isDashed = false;
        bool isDanger = false;
        bool isEnabled = true;
        QString help;
    };

    AddCard(Content content, std::function<void()> action, QWidget* parent = nullptr);

    const Content& content() const { return m_content; }
    void setContent(Content content);
    bool isHovered() const { return m_isHovered; }

    static constexpr double padding = 12;
    static constexpr double badgeSide = 32;
    static constexpr double cornerRadius = 12;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void applyContent();

    Content m_content;
    std::function<void()> m_action;
    bool m_isHovered = false;
};

} // namespace quorvane
