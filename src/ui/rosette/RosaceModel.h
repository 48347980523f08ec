#pragma once

#include "ui/rosette/RosacePetal.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace quorvane {

// The state of the radial menu: what each petal shows, the highlighted and hovered main petal, the
// sub-ring of choices that the group petal opens, and the status line under the ring (its text, the
// background work it shows and an optional button). A choice leaves the menu as a signal: a petal
// or a ring choice taken, the group asked open, the write control, the status line's button. One
// instance per process, main thread only.
//
// Notification: each property has its own signal. Writing a value equal to the current one stores
// it silently (petals, highlighted, hovered, subRing, groupPetal, scope, work,
// animatedEntranceCount); writes of scopeAction always notify, and so do the in-place
// modifications (modifyPetal, modifySubRing). Every write of scope, also of an unchanged text, ends
// the work indicator (workChanged only when work was set).
//
// The model decides which petal may be chosen, how the keyboard highlight moves and which petal
// the rosette's centre describes. The choice signals are emitted synchronously inside the operation
// that checks them; the model changes nothing around the emission.
class RosaceModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<quorvane::RosacePetal> petals READ petals WRITE setPetals NOTIFY petalsChanged)
    Q_PROPERTY(std::optional<int> highlighted READ highlighted WRITE setHighlighted NOTIFY highlightedChanged)
    Q_PROPERTY(std::optional<int> hovered READ hovered WRITE setHovered NOTIFY hoveredChanged)
    Q_PROPERTY(std::optional<quorvane::RosaceModel::SubRing> subRing READ subRing WRITE setSubRing NOTIFY
                   subRingChanged)
    Q_PROPERTY(std::optional<int> groupPetal READ groupPetal WRITE setGroupPetal NOTIFY groupPetalChanged)
    Q_PROPERTY(QString scope READ scope WRITE setScope NOTIFY scopeChanged)
    Q_PROPERTY(
        std::optional<quorvane::RosaceModel::Work> work READ work WRITE setWorkValue NOTIFY workChanged)
    Q_PROPERTY(std::optional<quorvane::RosaceModel::ScopeAction> scopeAction READ scopeAction WRITE
                   setScopeAction NOTIFY scopeActionChanged)
    Q_PROPERTY(int animatedEntranceCount READ animatedEntranceCount WRITE setAnimatedEntranceCount NOTIFY
                   animatedEntranceCountChanged)
public:
    // The choices that the group petal opens around itself.
    struct SubRing
    {
        int parent = 0;                 // main petal the ring is drawn around
        QList<RosacePetal> petals;      // the choices, in ring order
        QString prompt;                 // what the centre says while no choice has the focus
        std::optional<int> highlighted; // the choice Return takes
        std::optional<int> hovered;     // the choice under the pointer

        SubRing() = default;
        SubRing(int parent, QList<RosacePetal> petals, QString prompt)
            : parent(parent)
            , petals(std::move(petals))
            , prompt(std::move(prompt))
        {
        }

        friend bool operator==(const SubRing&, const SubRing&) = default;
    };

    // Background work shown in the status line.
    struct Work
    {
        // Declared in this order.
        enum class Kind
        {
            reading, // the contents of the selected files are being read: done of total
            running  // the selection is being analysed, with no measurable progress
        };

        Kind kind = Kind::running;
        int done = 0;  // reading only
        int total = 0; // reading only

        static Work reading(int done, int total) { return {Kind::reading, done, total}; }
        static Work running() { return {Kind::running, 0, 0}; }

        // The case, and for reading both counts.
        friend bool operator==(const Work& a, const Work& b)
        {
            if (a.kind != b.kind)
                return false;
            return a.kind == Kind::running || (a.done == b.done && a.total == b.total);
        }
    };

    // A button of the status line; pressing it emits scopeActionTriggered. Every write notifies.
    struct ScopeAction
    {
        QString label;
        bool isProminent = false; // a filled primary capsule button, else a small text button

        friend bool operator==(const ScopeAction&, const ScopeAction&) = default;
    };

    explicit RosaceModel(QList<RosacePetal> petals = {}, QObject* parent = nullptr);

    // ---- Stored properties --------------------------------------------------------------------

    const QList<RosacePetal>& petals() const { return m_petals; }
    void setPetals(const QList<RosacePetal>& petals);
    // Changes one petal in place (out-of-range indices are ignored); always notifies.
    void modifyPetal(int index, const std::function<void(RosacePetal&)>& change);

    std::optional<int> highlighted() const { return m_highlighted; }
    void setHighlighted(std::optional<int> index);
    std::optional<int> hovered() const { return m_hovered; }
    void setHovered(std::optional<int> index);

    const std::optional<SubRing>& subRing() const { return m_subRing; }
    void setSubRing(const std::optional<SubRing>& ring);
    // Changes the open ring in place (nothing without a ring); always notifies.
    void modifySubRing(const std::function<void(SubRing&)>& change);

    std::optional<int> groupPetal() const { return m_groupPetal; }
    void setGroupPetal(std::optional<int> index);

    const QString& scope() const { return m_scope; }
    // Stores the text (silently when unchanged) and then ends the work indicator.
    void setScope(const QString& text);

    const std::optional<Work>& work() const { return m_work; }
    void setWorkValue(const std::optional<Work>& work);

    const std::optional<ScopeAction>& scopeAction() const { return m_scopeAction; }
    void setScopeAction(std::optional<ScopeAction> action);

    int animatedEntranceCount() const { return m_animatedEntranceCount; }
    void setAnimatedEntranceCount(int count);

    // ---- Computed -----------------------------------------------------------------------------

    // The petal the centre describes: with a ring open, its highlighted (else hovered) choice, or a
    // stand-in for the group petal with the ring's prompt as its detail; with no ring, the
    // highlighted (else hovered) main petal. None when the index names no petal.
    std::optional<RosacePetal> focusedPetal() const;

    // ---- Operations ---------------------------------------------------------------------------

    // Writes the work's status text (the reading sentence, or "Analyse de la sélection…"), then
    // the work itself.
    void setWork(const Work& work);
    // Adds 1 to animatedEntranceCount when asked to.
    void replayEntrance(bool replay);
    // Emits petalChosen with the index when it names an enabled main petal (a ring may be open).
    void choose(int index);
    // Emits subPetalChosen with the index when a ring is open and the index names an enabled choice.
    void chooseSub(int index);
    // Emits groupOpenRequested when no ring is open and groupPetal names an enabled petal.
    void openGroup();
    // Emits writeRequested.
    void write();
    // Emits scopeActionTriggered when the status line has a button.
    void triggerScopeAction();
    // Moves the highlight to the next (step > 0) or previous enabled petal of the open ring, else of
    // the main ring, wrapping around. From no highlight, or a disabled one, it goes to the first
    // enabled petal for a positive step and to the last otherwise. Nothing without enabled petals.
    void moveHighlight(int step);

    // The index that moveHighlight goes to from `current` among these petals.
    static std::optional<int> nextEnabled(const QList<RosacePetal>& petals, std::optional<int> current,
                                          int step);

signals:
    void petalsChanged();
    void highlightedChanged();
    void hoveredChanged();
    void subRingChanged();
    void groupPetalChanged();
    void scopeChanged();
    void workChanged();
    void scopeActionChanged();
    void animatedEntranceCountChanged();

    // A main petal was chosen (by index into petals).
    void petalChosen(int index);
    // A choice of the open ring was chosen (by index into the ring's petals).
    void subPetalChosen(int index);
    // The group petal asks for its ring: the owner answers by setting subRing around groupPetal.
    void groupOpenRequested();
    // The user wants to type a command.
    void writeRequested();
    // The status line's button was pressed.
    void scopeActionTriggered();

private:
    QList<RosacePetal> m_petals;
    std::optional<int> m_highlighted;
    std::optional<int> m_hovered;
    std::optional<SubRing> m_subRing;
    std::optional<int> m_groupPetal;
    QString m_scope;
    std::optional<Work> m_work;
    std::optional<ScopeAction> m_scopeAction;
    int m_animatedEntranceCount = 0;
};

} // namespace quorvane
