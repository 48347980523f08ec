#pragma once

#include "ui/foundation/ColorToken.h"
#include "ui/preview/ToastCapsule.h"
#include "ui/preview/ToastContent.h"

#include <QFlags>
#include <optional>

namespace quorvane {

class CapsuleButton;

// A toast that ends a run, an undo, a refused request or a download: the content's symbol in its
// colour, its sentence, and the optional buttons "Annuler" (with its "Ctrl+Z" hint), which emits
// `undoRequested`, and "Reprendre", which emits `resumeRequested` (it reads "Réessayer" after a
// download that kept nothing to go on from). The trailing padding is 8 px when
// a button shows, 20 px otherwise. The toast is one accessible element named by its sentence. A new
// toast is built for each message.
class ToastView final : public ToastCapsule
{
    Q_OBJECT
public:
    // A symbol name of the interface's set and its colour token.
    struct Symbol
    {
        QString name;
        ColorToken color;
        friend bool operator==(const Symbol&, const Symbol&) = default;
    };

    // The optional buttons.
    enum class Button
    {
        undo = 0x1,
        resume = 0x2
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    explicit ToastView(ToastContent content, Buttons buttons = {}, QWidget* parent = nullptr);

    const ToastContent& content() const { return m_content; }
    bool hasUndo() const { return m_undoButton; }
    bool hasResume() const { return m_resumeButton; }
    CapsuleButton* undoButton() const { return m_undoButton; }
    CapsuleButton* resumeButton() const { return m_resumeButton; }

    // The symbol drawn at the start of the toast for a content.
    static Symbol symbol(const ToastContent& content);
    Symbol symbol() const { return symbol(m_content); }

    static constexpr double symbolFontSize = 14.4;
    // The key of the undo hint: the panel's Ctrl+Z.
    static QString undoKey() { return QStringLiteral("Ctrl+Z"); }

signals:
    void undoRequested();
    void resumeRequested();

private:
    ToastContent m_content;
    CapsuleButton* m_undoButton = nullptr;
    CapsuleButton* m_resumeButton = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ToastView::Buttons)

} // namespace quorvane
