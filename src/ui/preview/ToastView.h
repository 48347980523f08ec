#pragma once

#include "ui/foundation/ColorToken.h"
#include "ui/preview/ToastCapsule.h"
#include "ui/preview/ToastContent.h"

#include <functional>
#include <optional>

namespace quorvane {

class CapsuleButton;

// A toast that ends a run, an undo, a refused request or a download: the content's symbol in its
// colour, its sentence, and the optional buttons "Annuler" (with its "Ctrl+Z" hint), which calls
// `undo`, and "Reprendre", which calls `resume`. The trailing padding is 8 px when a button shows,
// 20 px otherwise. The toast is one accessible element named by its sentence. A new toast is built
// for each message.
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

    explicit ToastView(ToastContent content, std::function<void()> undo = {},
                       std::function<void()> resume = {}, QWidget* parent = nullptr);

    const ToastContent& content() const { return m_content; }
    bool hasUndo() const { return bool(m_undo); }
    bool hasResume() const { return bool(m_resume); }
    CapsuleButton* undoButton() const { return m_undoButton; }
    CapsuleButton* resumeButton() const { return m_resumeButton; }

    // The symbol drawn at the start of the toast for a content.
    static Symbol symbol(const ToastContent& content);
    Symbol symbol() const { return symbol(m_content); }

    static constexpr double symbolFontSize = 14.4;
    // The key of the undo hint: the panel's Ctrl+Z.
    static QString undoKey() { return QStringLiteral("Ctrl+Z"); }

private:
    ToastContent m_content;
    std::function<void()> m_undo;
    std::function<void()> m_resume;
    CapsuleButton* m_undoButton = nullptr;
    CapsuleButton* m_resumeButton = nullptr;
};

} // namespace quorvane
