#include "ui/commandbar/CommandBarKeys.h"

#include "ui/commandbar/CommandBarModel.h"
#include "ui/foundation/KeyPosition.h"

#include <QKeyEvent>

namespace quorvane {

CommandBarKeys::CommandBarKeys(CommandBarModel& model, platform::Announcer& announcer, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_announcer(announcer)
{
}

bool CommandBarKeys::handleKey(const QKeyEvent& event)
{
    return handleKey(event.key(), event.modifiers(), event.isAutoRepeat(), KeyPosition::usKeyOf(event));
}

bool CommandBarKeys::handleKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat,
                               std::optional<int> usKey)
{
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    const bool isReturn = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (held == Qt::ControlModifier) {
        const bool isS = key == Qt::Key_S || (!KeyPosition::isLatinLetter(key) && usKey == Qt::Key_S);
        if (isReturn && m_model.canShowAll()) {
            if (!autoRepeat)
                m_model.showAllResults();
            return true;
        }
        if (isS && m_model.canSave()) {
            if (!autoRepeat)
                m_model.save();
            return true;
        }
        return false;
    }
    if (held != Qt::NoModifier)
        return false;
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        m_model.move(key == Qt::Key_Down ? 1 : -1);
        if (const std::optional<PetalAction> chosen = m_model.selected()) {
            for (const CommandRow& row : m_model.rows()) {
                if (row.action == *chosen) {
                    m_announcer.announce(row.title + QStringLiteral(", ") + row.detail,
                                         platform::Announcer::Priority::high);
                    break;
                }
            }
        }
        return true;
    }
    if (isReturn) {
        if (!autoRepeat)
            m_model.launch();
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (!autoRepeat)
            emit closeRequested();
        return true;
    }
    return false;
}

} // namespace quorvane
