/*
 * Builds a toast once, as a row holding a mark, a sentence and the requested buttons, and picks
 * the mark from the content's kind. A button whose flag is not set is not created and its pointer
 * stays null, which is what `hasUndo` and `hasResume` read. Clicks are only passed on as signals,
 * so the owner of the toast does the work. The fitting size is reported at the end of
 * construction, after everything it depends on.
 */
#include "ui/preview/ToastView.h"

#include "platform/desktop/Appearance.h"
#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"
#include "ui/preview/ToastText.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

namespace quorvane {

namespace {

// The toast's symbol, as large as a line of the symbol font (14.4 px, medium). Decorative: the
// sentence says it all.
class SymbolMark final : public QWidget
{
public:
    SymbolMark(ToastView::Symbol symbol, QWidget* parent)
        : QWidget(parent)
        , m_symbol(std::move(symbol))
    {
        // The font's line height, rounded up to whole pixels, gives the side of the square.
        const int side =
            int(std::ceil(QFontMetricsF(Tokens::font(ToastView::symbolFontSize, QFont::Medium)).height()));
        setFixedSize(side, side);
        hideFromAccessibility(this);
        // The colour token is resolved in `paintEvent`, so a repaint is enough to follow a new
        // appearance.
        connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
                qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        Symbols::paint(painter, QRectF(rect()), m_symbol.name, m_symbol.color.color(),
                       Symbols::Weight::medium);
    }

private:
    ToastView::Symbol m_symbol;
};

} // namespace

ToastView::ToastView(ToastContent content, Buttons buttons, QWidget* parent)
    : ToastCapsule(parent)
    , m_content(std::move(content))
{
    // Read from the member, since the `content` parameter has already been moved from.
    const QString message = m_content.message();
    row()->addWidget(new SymbolMark(symbol(m_content), this), 0, Qt::AlignVCenter);
    row()->addWidget(new ToastText(message, this), 0, Qt::AlignVCenter);
    const CapsuleButtonStyle secondary{CapsuleButtonStyle::Kind::secondary, false};
    if (buttons.testFlag(Button::undo)) {
        m_undoButton = new CapsuleButton(tr("Annuler"), secondary, this);
        m_undoButton->setKeyHint(undoKey());
        // Clicking the button must not take the keyboard focus from the widget that holds it.
        m_undoButton->setFocusPolicy(Qt::NoFocus);
        row()->addWidget(m_undoButton, 0, Qt::AlignVCenter);
        connect(m_undoButton, &QAbstractButton::clicked, this, &ToastView::undoRequested);
    }
    if (buttons.testFlag(Button::resume)) {
        // `stopped` is null when the content is of another kind, and the label is then
        // "Reprendre"; only a stopped pack whose `resumes` is false gives "Réessayer".
        const auto* stopped = m_content.as<ToastContent::PackStopped>();
        m_resumeButton = new CapsuleButton(stopped && !stopped->resumes ? tr("Réessayer") : tr("Reprendre"),
                                           secondary, this);
        m_resumeButton->setFocusPolicy(Qt::NoFocus);
        row()->addWidget(m_resumeButton, 0, Qt::AlignVCenter);
        connect(m_resumeButton, &QAbstractButton::clicked, this, &ToastView::resumeRequested);
    }
    setTrailingPadding(buttons ? 8 : 20);
    setAccessibleName(message);
    // Has to stay after the row and the trailing padding, or the size reported would miss them.
    reportFittingSize();
}

ToastView::Symbol ToastView::symbol(const ToastContent& content)
{
    const Symbol check{QStringLiteral("checkmark"), Tokens::iconSuccess};
    const Symbol danger{QStringLiteral("exclamationmark.triangle"), Tokens::iconDanger};
    const Symbol info{QStringLiteral("info.circle"), Tokens::iconPrimary};
    switch (content.kind()) {
    case ToastContent::Kind::tidied:
        // `as` is dereferenced without a test because `kind()` has just named the type held. A
        // single failure is enough to turn the check into the danger mark.
        return content.as<ToastContent::Tidied>()->failed == 0 ? check : danger;
    case ToastContent::Kind::undone:
        // Conflicts keep the triangle of a failure but in the warning colour, so the two remain
        // distinct.
        if (content.as<ToastContent::Undone>()->conflicts != 0)
            return {QStringLiteral("exclamationmark.triangle"), Tokens::iconWarning};
        return {QStringLiteral("arrow.uturn.backward"), Tokens::iconPrimary};
    case ToastContent::Kind::binned:
    case ToastContent::Kind::renamed:
    case ToastContent::Kind::converted:
    case ToastContent::Kind::compressed:
    case ToastContent::Kind::packReady:
        return check;
    case ToastContent::Kind::alreadyLight:
    case ToastContent::Kind::busy:
        return info;
    case ToastContent::Kind::stopped:
        return {QStringLiteral("stop.circle"), Tokens::iconPrimary};
    case ToastContent::Kind::failure:
    case ToastContent::Kind::packStopped:
        return danger;
    }
    // The switch has no default, which lets the compiler warn when a new kind is left out; this
    // line covers a value that matches no case.
    return info;
}

} // namespace quorvane
