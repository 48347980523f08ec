/*
 * Holds the radial menu's state and turns requests into signals. Setters other than setScopeAction
 * write through store and notify when it reports a change. Indices are stored unchecked, so the
 * code that uses them tests their range: choose, chooseSub and openGroup do so before they emit,
 * and leave the response to the connected owner. An open sub-ring takes precedence over the main
 * petals in focusedPetal and moveHighlight.
 */
#include "ui/rosette/RosaceModel.h"

#include "ui/foundation/Wording.h"

#include <QCoreApplication>

namespace quorvane {

RosaceModel::RosaceModel(QList<RosacePetal> petals, QObject* parent)
    : QObject(parent)
    , m_petals(std::move(petals))
{
}

// ---- Stored properties ---------------------------------------------------------------------------

namespace {

// Stores the value; true when it differs from the one it replaces.
template <typename T>
bool store(T& field, const T& value)
{
    // Compared before the assignment, since afterwards the two would be equal. The setters emit
    // once the field holds the new value, so a connected slot reads that one.
    const bool changed = !(field == value);
    field = value;
    return changed;
}

} // namespace

void RosaceModel::setPetals(const QList<RosacePetal>& petals)
{
    if (store(m_petals, petals))
        emit petalsChanged();
}

void RosaceModel::modifyPetal(int index, const std::function<void(RosacePetal&)>& change)
{
    if (index < 0 || index >= m_petals.size())
        return;
    // The callback receives a reference into the list, so it must not replace the petals through
    // setPetals while still using it.
    change(m_petals[index]);
    emit petalsChanged();
}

void RosaceModel::setHighlighted(std::optional<int> index)
{
    if (store(m_highlighted, index))
        emit highlightedChanged();
}

void RosaceModel::setHovered(std::optional<int> index)
{
    if (store(m_hovered, index))
        emit hoveredChanged();
}

void RosaceModel::setSubRing(const std::optional<SubRing>& ring)
{
    if (store(m_subRing, ring))
        emit subRingChanged();
}

void RosaceModel::modifySubRing(const std::function<void(SubRing&)>& change)
{
    if (!m_subRing)
        return;
    change(*m_subRing);
    emit subRingChanged();
}

void RosaceModel::setGroupPetal(std::optional<int> index)
{
    if (store(m_groupPetal, index))
        emit groupPetalChanged();
}

void RosaceModel::setScope(const QString& text)
{
    if (store(m_scope, text))
        emit scopeChanged();
    // A status text written by the owner always ends the work indicator.
    setWorkValue(std::nullopt);
}

void RosaceModel::setWorkValue(const std::optional<Work>& work)
{
    if (store(m_work, work))
        emit workChanged();
}

void RosaceModel::setScopeAction(std::optional<ScopeAction> action)
{
    m_scopeAction = std::move(action);
    emit scopeActionChanged();
}

void RosaceModel::setAnimatedEntranceCount(int count)
{
    if (store(m_animatedEntranceCount, count))
        emit animatedEntranceCountChanged();
}

// ---- Computed ------------------------------------------------------------------------------------

std::optional<RosacePetal> RosaceModel::focusedPetal() const
{
    if (m_subRing) {
        const SubRing& ring = *m_subRing;
        // A set highlight is not replaced by the hovered index, even when it names no choice.
        const std::optional<int> i = ring.highlighted ? ring.highlighted : ring.hovered;
        if (i && *i >= 0 && *i < ring.petals.size())
            return ring.petals[*i];
        if (ring.parent < 0 || ring.parent >= m_petals.size())
            return std::nullopt;
        const RosacePetal& parent = m_petals[ring.parent];
        RosacePetal standIn;
        standIn.label = parent.label;
        standIn.symbol = parent.symbol;
        standIn.detail = ring.prompt;
        standIn.unavailableReason = RosacePetal::defaultUnavailableReason();
        // Enabled whatever the parent's own state, because the centre shows the detail, here the
        // prompt, for an enabled petal and the unavailable reason otherwise.
        standIn.isEnabled = true;
        return standIn;
    }
    const std::optional<int> i = m_highlighted ? m_highlighted : m_hovered;
    if (i && *i >= 0 && *i < m_petals.size())
        return m_petals[*i];
    return std::nullopt;
}

// ---- Operations ----------------------------------------------------------------------------------

void RosaceModel::setWork(const Work& work)
{
    const QString text = work.kind == Work::Kind::reading
                             ? Wording::readingContent(work.done, work.total)
                             : QCoreApplication::translate("RosaceModel", "Analyse de la sélection…");
    // Must come before setWorkValue, because setScope clears the work. Going from 1 of 5 read to 2
    // of 5 therefore emits workChanged twice, first with no work and then with the new counts.
    setScope(text);
    setWorkValue(work);
}

void RosaceModel::replayEntrance(bool replay)
{
    // The new count differs from the old one, so each replay notifies, even when several follow
    // one another.
    if (replay)
        setAnimatedEntranceCount(m_animatedEntranceCount + 1);
}

void RosaceModel::choose(int index)
{
    if (index < 0 || index >= m_petals.size() || !m_petals[index].isEnabled)
        return;
    emit petalChosen(index);
}

void RosaceModel::chooseSub(int index)
{
    if (!m_subRing || index < 0 || index >= m_subRing->petals.size() || !m_subRing->petals[index].isEnabled)
        return;
    emit subPetalChosen(index);
}

void RosaceModel::openGroup()
{
    if (m_subRing || !m_groupPetal)
        return;
    const int group = *m_groupPetal;
    if (group < 0 || group >= m_petals.size() || !m_petals[group].isEnabled)
        return;
    emit groupOpenRequested();
}

void RosaceModel::write()
{
    emit writeRequested();
}

void RosaceModel::triggerScopeAction()
{
    if (m_scopeAction)
        emit scopeActionTriggered();
}

void RosaceModel::moveHighlight(int step)
{
    if (m_subRing) {
        // Edits a copy and hands it to setSubRing so that subRingChanged fires only if the
        // highlight moved; modifySubRing would notify regardless.
        SubRing ring = *m_subRing;
        ring.highlighted = nextEnabled(ring.petals, ring.highlighted, step);
        setSubRing(ring);
        return;
    }
    setHighlighted(nextEnabled(m_petals, m_highlighted, step));
}

std::optional<int> RosaceModel::nextEnabled(const QList<RosacePetal>& petals, std::optional<int> current,
                                            int step)
{
    // Indices of the enabled petals in ring order, so that a step counts enabled petals and skips
    // the others.
    QList<int> enabled;
    for (int i = 0; i < petals.size(); ++i) {
        if (petals[i].isEnabled)
            enabled.append(i);
    }
    if (enabled.isEmpty())
        return current;
    // An index that is disabled or out of range is not in the list and gives -1, the same as no
    // highlight.
    const qsizetype position = current ? enabled.indexOf(*current) : -1;
    if (position < 0)
        return step >= 1 ? enabled.first() : enabled.last();
    const qsizetype n = enabled.size();
    // The remainder takes the sign of its dividend, so n is added before the second one: with 0, 2
    // and 3 enabled, step -1 from 0 gives position -1, then 2, which is petal 3.
    return enabled[((position + step) % n + n) % n];
}

} // namespace quorvane
