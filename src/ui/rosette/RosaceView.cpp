#include "ui/rosette/RosaceView.h"

#include "ui/foundation/KeyPosition.h"
#include "ui/foundation/Motion.h"
#include "ui/rosette/PetalView.h"
#include "ui/rosette/RosaceCenterView.h"
#include "ui/rosette/RosaceEntranceEffect.h"
#include "ui/rosette/RosaceGeometry.h"
#include "ui/rosette/ScopeCapsule.h"
#include "ui/rosette/SubPetalView.h"

#include <QKeyEvent>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// Pointer moves over any part reach the rosette: parts follow the pointer and pass the moves on.
void passMovesOn(QWidget* widget)
{
    widget->setMouseTracking(true);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->setMouseTracking(true);
}

} // namespace

RosaceView::RosaceView(RosaceModel* model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_content(new QWidget(this))
    , m_effect(new RosaceEntranceEffect(this))
    , m_entrance(new QVariantAnimation(this))
    , m_center(nullptr)
    , m_scope(nullptr)
{
    Q_ASSERT(model);
    setFixedSize(panelSize());
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_content->setGeometry(rect());
    m_content->setGraphicsEffect(m_effect);
    m_effect->setEnabled(false);

    // Back to front: petals (created as the model needs them, below the centre), centre, capsule.
    m_center = new RosaceCenterView(
        std::nullopt,
        [this] {
            if (m_model)
                m_model->write();
        },
        m_content);
    const double centreSide = m_center->width();
    m_center->move(QPointF(RosaceGeometry::centre() - QPointF(centreSide, centreSide) / 2).toPoint());
    m_scope = new ScopeCapsule(m_content);
    m_scope->setMaximumWidth(panelSize().width());
    connect(m_scope, &ScopeCapsule::actionTriggered, this, [this] {
        if (m_model)
            m_model->triggerScopeAction();
    });
    passMovesOn(m_content);

    connect(m_entrance, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_effect->setState(value.toDouble(), m_effect->startScale()); });
    connect(m_entrance, &QVariantAnimation::finished, this, [this] {
        m_effect->setState(1, 1);
        m_effect->setEnabled(false);
    });

    connect(model, &RosaceModel::petalsChanged, this, [this] {
        syncPetals();
        syncSubRing();
        syncCentre();
    });
    connect(model, &RosaceModel::highlightedChanged, this, [this] {
        syncHighlights();
        syncCentre();
    });
    connect(model, &RosaceModel::hoveredChanged, this, &RosaceView::syncCentre);
    connect(model, &RosaceModel::subRingChanged, this, [this] {
        syncSubRing();
        syncHighlights();
        syncCentre();
        // The status line steps aside while a sub-ring is open.
        m_scope->setVisible(m_model && !m_model->subRing());
    });
    connect(model, &RosaceModel::scopeChanged, this, &RosaceView::syncScope);
    connect(model, &RosaceModel::workChanged, this, &RosaceView::syncScope);
    connect(model, &RosaceModel::scopeActionChanged, this, &RosaceView::syncScope);
    connect(model, &RosaceModel::animatedEntranceCountChanged, this, &RosaceView::playEntrance);

    syncPetals();
    syncSubRing();
    syncCentre();
    syncScope();
}

QSize RosaceView::panelSize()
{
    static const QSize size = [] {
        const int side = int(std::lround(RosaceGeometry::size()));
        return QSize(side, side);
    }();
    return size;
}

QPoint RosaceView::origin(const QPoint& point, const std::optional<QRect>& frame)
{
    const QSize panel = panelSize();
    int x = point.x() - panel.width() / 2;
    int y = point.y() - panel.height() / 2;
    if (frame) {
        // Right and bottom edges lie just past the frame's last pixels (QRect's right() is one less).
        const int maxX = frame->x() + frame->width();
        const int maxY = frame->y() + frame->height();
        x = std::max(frame->x(), std::min(maxX - panel.width(), x));
        y = std::max(frame->y(), std::min(maxY - panel.height(), y));
    }
    return {x, y};
}

QList<PetalView*> RosaceView::petalViews() const
{
    return m_petals.mid(0, m_model ? std::min(m_petals.size(), m_model->petals().size()) : 0);
}

QList<SubPetalView*> RosaceView::subPetalViews() const
{
    if (!m_model || !m_model->subRing())
        return {};
    return m_subPetals.mid(0, std::min(m_subPetals.size(), m_model->subRing()->petals.size()));
}

double RosaceView::entranceProgress() const
{
    return m_effect->progress();
}

double RosaceView::entranceScale() const
{
    return RosaceEntranceEffect::scale(m_effect->progress(), m_effect->startScale());
}

// ---- Pointer ---------------------------------------------------------------------------------------

std::optional<int> RosaceView::enabledPetalIndex(const QPointF& point) const
{
    if (!m_model)
        return std::nullopt;
    const QList<RosacePetal>& petals = m_model->petals();
    const std::optional<int> index = RosaceGeometry::petalIndex(point, int(petals.size()));
    if (index && petals[*index].isEnabled)
        return index;
    return std::nullopt;
}

void RosaceView::hover(const QPointF& point)
{
    if (!m_model)
        return;
    RosaceModel& model = *m_model;
    const int n = int(model.petals().size());

    if (const auto& ring = model.subRing()) {
        const int m = int(ring->petals.size());
        const std::optional<int> k =
            n > 0 ? RosaceGeometry::subPetalIndex(point, ring->parent, n, m) : std::nullopt;
        if (k) {
            const bool enabled = ring->petals[*k].isEnabled;
            model.modifySubRing([&](RosaceModel::SubRing& r) {
                r.hovered = k;
                r.highlighted = enabled ? k : std::nullopt;
            });
            return;
        }
        model.modifySubRing([](RosaceModel::SubRing& r) {
            r.hovered.reset();
            r.highlighted.reset();
        });
    }

    const std::optional<int> i = RosaceGeometry::petalIndex(point, n);
    model.setHighlighted(enabledPetalIndex(point));
    model.setHovered(i);
    if (!i)
        return;
    if (model.groupPetal() == i) {
        model.openGroup();
        return;
    }
    if (model.subRing())
        model.setSubRing(std::nullopt);
}

void RosaceView::pointerLeft()
{
    if (!m_model)
        return;
    m_model->setHighlighted(std::nullopt);
    m_model->setHovered(std::nullopt);
    m_model->modifySubRing([](RosaceModel::SubRing& r) {
        r.highlighted.reset();
        r.hovered.reset();
    });
}

void RosaceView::mouseMoveEvent(QMouseEvent* event)
{
    hover(event->position());
}

void RosaceView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    pointerLeft();
}

// ---- Keys ------------------------------------------------------------------------------------------

std::optional<int> RosaceView::petalDigit(int key, quint32 nativeScanCode)
{
    if (key >= Qt::Key_1 && key <= Qt::Key_8)
        return key - Qt::Key_1 + 1;
    if (const auto usKey =
            KeyPosition::eventsCarryKeycodes() ? KeyPosition::usKeyAt(nativeScanCode) : std::nullopt;
        usKey && *usKey >= Qt::Key_1 && *usKey <= Qt::Key_8)
        return *usKey - Qt::Key_1 + 1;
    return std::nullopt;
}

bool RosaceView::handleKey(int key, quint32 nativeScanCode)
{
    return m_model && handleKey(*m_model, key, nativeScanCode);
}

bool RosaceView::handleKey(RosaceModel& model, int key, quint32 nativeScanCode)
{
    if (const std::optional<int> digit = petalDigit(key, nativeScanCode)) {
        if (model.subRing())
            model.chooseSub(*digit - 1);
        else
            model.choose(*digit - 1);
        return true;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const auto& ring = model.subRing()) {
            if (ring->highlighted)
                model.chooseSub(*ring->highlighted);
        } else if (model.highlighted()) {
            model.choose(*model.highlighted());
        }
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
        model.moveHighlight(-1);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        model.moveHighlight(1);
        return true;
    default:
        return false;
    }
}

void RosaceView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers chords = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (chords == Qt::NoModifier && handleKey(event->key(), event->nativeScanCode())) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Drawing the model -------------------------------------------------------------------------------

void RosaceView::syncPetals()
{
    if (!m_model)
        return;
    const QList<RosacePetal>& petals = m_model->petals();
    const int n = int(petals.size());
    while (m_petals.size() < n) {
        const int i = int(m_petals.size());
        auto* view = new PetalView(
            i, n, petals[i], false,
            [this, i] {
                if (m_model)
                    m_model->choose(i);
            },
            m_content);
        // Petals lie below the sub-ring's choices, the centre and the capsule.
        view->lower();
        passMovesOn(view);
        m_petals.append(view);
    }
    for (int i = 0; i < m_petals.size(); ++i) {
        PetalView* view = m_petals[i];
        if (i < n) {
            view->setPosition(i, n);
            view->setPetal(petals[i]);
            view->show();
        } else {
            view->hide();
        }
    }
    syncHighlights();
}

void RosaceView::syncHighlights()
{
    if (!m_model)
        return;
    const std::optional<int> highlighted = m_model->highlighted();
    const auto& ring = m_model->subRing();
    for (int i = 0; i < m_petals.size(); ++i)
        m_petals[i]->setHighlighted(highlighted == i || (ring && ring->parent == i));
}

void RosaceView::syncSubRing()
{
    if (!m_model)
        return;
    const auto& ring = m_model->subRing();
    const int m = ring ? int(ring->petals.size()) : 0;
    const int n = int(m_model->petals().size());
    while (m_subPetals.size() < m) {
        const int k = int(m_subPetals.size());
        auto* view = new SubPetalView(
            *ring, k, n,
            [this, k] {
                if (m_model)
                    m_model->chooseSub(k);
            },
            m_content);
        // Above the petals, below the centre and the capsule.
        view->stackUnder(m_center);
        passMovesOn(view);
        m_subPetals.append(view);
    }
    for (int k = 0; k < m_subPetals.size(); ++k) {
        SubPetalView* view = m_subPetals[k];
        if (k < m) {
            view->set(*ring, k, n);
            view->show();
        } else {
            view->hide();
        }
    }
}

void RosaceView::syncCentre()
{
    if (m_model)
        m_center->setPetal(m_model->focusedPetal());
}

void RosaceView::syncScope()
{
    if (!m_model)
        return;
    m_scope->set(m_model->scope(), m_model->scopeAction(), m_model->work());
    // Centred on x 264, its top at the top of a 40 px frame centred at y 480.
    const QRectF capsule = m_scope->capsuleRect();
    const double top = scopeCentreY - scopeFrameHeight / 2;
    m_scope->move(
        QPointF(RosaceGeometry::centre().x() - capsule.width() / 2 - capsule.left(), top - capsule.top())
            .toPoint());
    m_scope->setVisible(!m_model->subRing());
}

void RosaceView::playEntrance()
{
    const Tokens::Motion& motion = Tokens::Motion::current();
    m_entrance->stop();
    m_effect->setEnabled(true);
    m_effect->setState(0, motion.scaleEnter);
    m_entrance->setStartValue(0.0);
    m_entrance->setEndValue(1.0);
    m_entrance->setDuration(Tokens::Motion::milliseconds(motion.durationFast));
    m_entrance->setEasingCurve(motion.easingOut);
    m_entrance->start();
}

} // namespace quorvane
