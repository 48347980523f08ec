/*
 * Ties palette roles of a widget to colour tokens through one helper object, which is a child of
 * the widget and is found again among its children on later calls. Setting a role records its
 * token and applies the whole list; a change of appearance applies the list again.
 */
#include "ui/foundation/TokenPalette.h"

#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

namespace quorvane::TokenPalette {

namespace {

// The tokens of a widget's palette roles, as a child of the widget: applied on every change of the
// appearance in use while the widget lives.
class Roles final : public QObject
{
public:
    explicit Roles(QWidget* widget)
        : QObject(widget)
        , m_widget(widget)
    {
        connect(&platform::Appearance::current(), &platform::Appearance::changed, this, &Roles::apply);
    }

    static Roles& of(QWidget* widget)
    {
        // Uses dynamic_cast because Roles has no Q_OBJECT macro, so Qt's own casts cannot tell it
        // from another QObject.
        for (QObject* child : widget->children())
            if (auto* roles = dynamic_cast<Roles*>(child))
                return *roles;
        return *new Roles(widget);
    }

    void set(QPalette::ColorRole role, const ColorToken& token)
    {
        const auto same = [role](const auto& entry) { return entry.first == role; };
        if (auto found = std::find_if(m_tokens.begin(), m_tokens.end(), same); found != m_tokens.end())
            found->second = token;
        else
            m_tokens.emplace_back(role, token);
        apply();
    }

    void apply()
    {
        // Starts from the widget's present palette so that roles without a token keep their
        // colours.
        QPalette palette = m_widget->palette();
        for (const auto& [role, token] : m_tokens)
            palette.setColor(role, token.color());
        m_widget->setPalette(palette);
    }

private:
    QWidget* m_widget;
    std::vector<std::pair<QPalette::ColorRole, ColorToken>> m_tokens;
};

} // namespace

void set(QWidget* widget, QPalette::ColorRole role, const ColorToken& token)
{
    Roles::of(widget).set(role, token);
}

} // namespace quorvane::TokenPalette
