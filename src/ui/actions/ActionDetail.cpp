#include "ui/actions/ActionDetail.h"

#include "ui/actions/TextLabels.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"

namespace quorvane {

ActionDetail::ActionDetail(const PetalItem& item, const PetalLayout& layout, QWidget* parent)
    : QLabel(parent)
{
    setFont(Tokens::font(textSize, QFont::Normal));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setValue(item, layout);
}

ActionDetail::Content ActionDetail::content(const PetalItem& item, const PetalLayout& layout)
{
    if (const auto action = item.builtInAction())
        return {quorvane::subtitle(*action), false};
    const auto custom = layout.customAction(*item.customActionId());
    if (!custom)
        return {};
    return {Wording::destinationLabel(*custom), !custom->destinationIsReachable()};
}

void ActionDetail::setValue(const PetalItem& item, const PetalLayout& layout)
{
    const Content shown = content(item, layout);
    m_isDanger = shown.isDanger;
    setText(shown.text);
    setVisible(!shown.text.isEmpty());
    TextLabels::setColor(this, m_isDanger ? Tokens::textDanger : Tokens::textSecondary);
}

} // namespace quorvane
