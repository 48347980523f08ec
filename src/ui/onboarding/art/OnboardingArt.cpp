/*
 * Builds one scene of child widgets for an onboarding page and keeps it centred over a cached
 * backdrop. buildScene() creates the pieces once, in stacking order; sceneRows() then describes
 * them as a column of rows made of layers, from their current sizes. layoutScene() moves the
 * widgets according to that description whenever the pane is resized or the status changes. The
 * backdrop takes a separate path, through paintEvent() and an image kept between paints.
 */
#include "ui/onboarding/art/OnboardingArt.h"

#include "platform/FileManagerIntegration.h"
#include "platform/SystemClock.h"
#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/Tokens.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/art/ArtText.h"
#include "ui/onboarding/art/Bubble.h"
#include "ui/onboarding/art/ContextMenuCard.h"
#include "ui/onboarding/art/FileManagerCard.h"
#include "ui/onboarding/art/FloatingCard.h"
#include "ui/onboarding/art/PlanCard.h"
#include "ui/onboarding/art/RenameCard.h"
#include "ui/onboarding/art/RosaceDemo.h"
#include "ui/onboarding/art/SearchCard.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <cmath>

// Q_INIT_RESOURCE declares a function of the global namespace, so it has to be used outside any
// namespace; this wrapper lets the code inside quorvane reach it.
static void initArtResources()
{
    Q_INIT_RESOURCE(onboarding_art);
}

namespace quorvane {

namespace {

// One clock shared by the panes that are given none. It is static because a pane keeps a reference
// to its clock, which must outlive the pane.
platform::Clock& systemClock()
{
    static platform::SystemClock clock;
    return clock;
}

QSvgRenderer& backdrop()
{
    // The resources have to be registered before the renderer below opens its path. The comma
    // expression makes the registration part of this static's initialisation, so it runs once, on
    // the first call.
    static const bool loaded = (initArtResources(), true);
    Q_UNUSED(loaded);
    static QSvgRenderer renderer(QStringLiteral(":/onboarding/OnboardingBackdrop.svg"));
    return renderer;
}

// The file-manager window on the rosette page sits behind the demonstration, up and to the left,
// high enough that the highlighted petal, at the top of the rosette, leaves its files in view.
constexpr QPointF fileManagerBehindDemo{-56, -168};
// Both offsets run from the centre of the row to the centre of the piece, with y growing
// downwards: this one moves the demonstration 48 right and 88 down.
constexpr QPointF demoInFront{48, 88};
// On the file-manager page the menu opens over the selected files, from the window's right half.
constexpr QPointF menuFromWindow{148, 72};

// The size without the shadow's margin: a widget 300 wide with an outset of 20 draws 260 wide.
// Layout works with this size so that shadows do not push the pieces apart.
QSizeF drawnSize(QWidget* widget, int outset)
{
    return QSizeF(widget->size()) - QSizeF(2 * outset, 2 * outset);
}

// A widget that is neither a card nor a bubble, such as the demonstration, counts as drawing over
// its whole surface.
int outsetOf(QWidget* widget)
{
    if (qobject_cast<FloatingCard*>(widget))
        return FloatingCard::outset();
    if (qobject_cast<Bubble*>(widget))
        return Bubble::outset();
    return 0;
}

} // namespace

// Nothing is positioned here: the pieces get their places from the first resize event. A clock
// passed in is kept by reference and must outlive the pane.
OnboardingArt::OnboardingArt(OnboardingStep step, const OnboardingStatus& status, int demoRun,
                             QWidget* parent, platform::Clock* clock)
    : QWidget(parent)
    , m_step(step)
    , m_status(status)
    , m_demoRun(demoRun)
    , m_clock(clock ? *clock : systemClock())
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hideFromAccessibility(this);
    buildScene();
    // Runs after buildScene() because it can hide just the widgets that exist by then;
    // findChildren() also returns the nested ones.
    for (QWidget* piece : findChildren<QWidget*>())
        hideFromAccessibility(piece);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

void OnboardingArt::mount(OnboardingView& view, OnboardingStep step, QWidget* container)
{
    // The container must not have a layout yet, since Qt refuses to install a second one. It
    // becomes the parent of the pane and deletes it.
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* art = new OnboardingArt(step, view.status(), view.demoRun(), container);
    layout->addWidget(art);
    // Passing the pane as the context ends both connections when it is destroyed, so the lambdas
    // never run with a dangling `art`.
    connect(&view, &OnboardingView::statusChanged, art, [art, &view] { art->setStatus(view.status()); });
    connect(&view, &OnboardingView::demoRunChanged, art, [art, &view] { art->setDemoRun(view.demoRun()); });
}

void OnboardingArt::setStatus(const OnboardingStatus& status)
{
    if (status == m_status)
        return;
    m_status = status;
    if (m_contextMenu)
        m_contextMenu->setInstalled(m_status.isFinderExtensionEnabled);
    if (m_bubble)
        m_bubble->setText(caption(m_step, m_status).value_or(QString()));
    // The rows are computed from the pieces' current sizes, so the scene is centred again in case
    // the new caption changed the bubble's size.
    layoutScene();
}

void OnboardingArt::setDemoRun(int demoRun)
{
    m_demoRun = demoRun;
    if (m_demo)
        m_demo->setRun(demoRun);
}

std::optional<QString> OnboardingArt::caption(OnboardingStep step, const OnboardingStatus& status)
{
    switch (step) {
    case OnboardingStep::welcome:
        // Where the key cannot read the file manager's folder, it is no way to act on files.
        if (!status.keyReadsFileManagerFolder)
            return art::text("Clic droit sur des fichiers, ou %1 puis un dossier")
                .arg(status.shortcut.displayString());
        return art::text("Clic droit ou %1, sur des fichiers").arg(status.shortcut.displayString());
    case OnboardingStep::finder:
        // The tests go from the earliest state to the latest. Without access the first text wins
        // even if the action is installed, and the relaunch case has to come before the plain
        // installed one, which would otherwise hide it.
        if (status.automation != AutomationAccess::granted)
            return art::text("Quorvane repère ton gestionnaire de fichiers, une seule fois");
        if (status.isFinderExtensionEnabled && status.quitToShowAction)
            return art::text("C'est fait : relance ton gestionnaire de fichiers pour le voir");
        if (status.isFinderExtensionEnabled)
            return art::text("C'est fait : le clic droit propose Quorvane");
        return art::text("Installe l'action : elle s'affichera au clic droit");
    case OnboardingStep::rosace:
        if (!status.keyReadsFileManagerFolder)
            return art::text("Clic droit, puis « %1 »").arg(platform::FileManagerIntegration::actionName());
        return status.shortcut.displayString();
    case OnboardingStep::firstTidy:
        return art::text("Ctrl+Z ou l'historique : tout se défait");
    case OnboardingStep::intelligence:
    case OnboardingStep::ready:
        break;
    }
    return std::nullopt;
}

QList<RosaceDemo*> OnboardingArt::demos() const
{
    if (m_demo)
        return {m_demo};
    return {};
}

// Siblings created later are drawn on top, so the order of creation is the stacking order.
// sceneRows() also reads m_cards by index, so the order of the appends has to match it.
void OnboardingArt::buildScene()
{
    const auto addDemo = [this] {
        m_demo = new RosaceDemo(PetalLayout::defaultLayout(), m_demoRun, false, m_clock, this);
    };
    const auto addBubble = [this](const std::optional<QString>& symbol = std::nullopt) {
        m_bubble = new Bubble(caption(m_step, m_status).value_or(QString()), symbol, this);
    };
    switch (m_step) {
    case OnboardingStep::welcome:
        addDemo();
        addBubble();
        break;
    case OnboardingStep::finder:
        m_cards.append(new FileManagerCard(this));
        // Kept out of m_cards, in its own member, so that setStatus() can update it when the
        // action is installed.
        m_contextMenu = new ContextMenuCard(m_status.isFinderExtensionEnabled, this);
        addBubble();
        break;
    case OnboardingStep::rosace:
        // Built behind the demonstration, so drawn under it.
        m_cards.append(new FileManagerCard(this));
        addDemo();
        addBubble();
        break;
    case OnboardingStep::intelligence:
        m_cards.append(new RenameCard(this));
        m_cards.append(new SearchCard(this));
        break;
    case OnboardingStep::firstTidy:
        m_cards.append(new PlanCard(this));
        addBubble(QStringLiteral("arrow.uturn.backward"));
        break;
    case OnboardingStep::ready:
        break;
    }
}

double OnboardingArt::sceneSpacing() const
{
    switch (m_step) {
    case OnboardingStep::welcome:
        return 24;
    // This page has a single row, so there is no gap to space; the distance between demonstration
    // and caption is set in sceneRows().
    case OnboardingStep::rosace:
        return 0;
    default:
        return 20;
    }
}

QList<OnboardingArt::Row> OnboardingArt::sceneRows() const
{
    // A row holding one piece. The offset shifts the piece but leaves the row's size alone, so its
    // neighbours do not move.
    const auto single = [](QWidget* widget, QPointF offset = {}) {
        const int outset = outsetOf(widget);
        return Row{drawnSize(widget, outset), {{widget, outset, offset}}};
    };
    switch (m_step) {
    case OnboardingStep::welcome:
        return {single(m_demo), single(m_bubble)};
    case OnboardingStep::finder: {
        // The window and its menu take the space of both together.
        QWidget* window = m_cards.at(0);
        const QSizeF windowSize = drawnSize(window, FloatingCard::outset());
        const QSizeF menuSize = drawnSize(m_contextMenu, FloatingCard::outset());
        const QRectF windowRect(QPointF(0, 0), windowSize);
        const QRectF menuRect(menuFromWindow, menuSize);
        // The union is centred, not the window alone. With a menu 200 wide, the union spans 0 to
        // 348 and its centre is 174, so the window's centre (128) gets an offset of -46 and the
        // menu's (248) one of +74.
        const QRectF both = windowRect.united(menuRect);
        const QPointF centre = both.center();
        return {Row{both.size(),
                    {{window, FloatingCard::outset(), windowRect.center() - centre},
                     {m_contextMenu, FloatingCard::outset(), menuRect.center() - centre}}},
                single(m_bubble)};
    }
    case OnboardingStep::rosace: {
        // Two layers: the window behind, and in front the demonstration over its caption, each
        // shifted without changing the space the layers take.
        QWidget* window = m_cards.at(0);
        const QSizeF demoSize = drawnSize(m_demo, 0);
        const QSizeF bubbleSize = drawnSize(m_bubble, Bubble::outset());
        constexpr double frontSpacing = 12;
        const QSizeF front(std::max(demoSize.width(), bubbleSize.width()),
                           demoSize.height() + frontSpacing + bubbleSize.height());
        const QSizeF windowSize = drawnSize(window, FloatingCard::outset());
        const QSizeF size(std::max(front.width(), windowSize.width()),
                          std::max(front.height(), windowSize.height()));
        // Places the demonstration at the top of the front group and the bubble at its bottom.
        // With heights of 200 and 40 the group is 252 high: the demonstration moves by -26 and the
        // bubble by +106, which leaves the gap of 12 between them.
        const QPointF demoOffset = demoInFront + QPointF(0, (demoSize.height() - front.height()) / 2);
        const QPointF bubbleOffset = demoInFront + QPointF(0, (front.height() - bubbleSize.height()) / 2);
        return {Row{size,
                    {{window, FloatingCard::outset(), fileManagerBehindDemo},
                     {m_demo, 0, demoOffset},
                     {m_bubble, Bubble::outset(), bubbleOffset}}}};
    }
    case OnboardingStep::intelligence:
        return {single(m_cards.at(0), {-20, 0}), single(m_cards.at(1), {24, 0})};
    case OnboardingStep::firstTidy:
        return {single(m_cards.at(0)), single(m_bubble)};
    case OnboardingStep::ready:
        break;
    }
    return {};
}

// Centres the column vertically and each row horizontally. Rows of 200 and 40 with a spacing of 20
// make 260; around a centre at 300 they start at 170 and 390. Nothing is scaled down, so a column
// too high for the pane overflows equally above and below.
void OnboardingArt::layoutScene()
{
    const QList<Row> rows = sceneRows();
    if (rows.isEmpty())
        return;
    const double spacing = sceneSpacing();
    double height = spacing * double(rows.size() - 1);
    for (const Row& row : rows)
        height += row.size.height();
    const QRectF inner = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
    double y = inner.center().y() - height / 2;
    for (const Row& row : rows) {
        const QPointF rowCentre(inner.center().x(), y + row.size.height() / 2);
        for (const Layer& layer : row.layers) {
            const QSizeF drawn = drawnSize(layer.widget, layer.outset);
            // From the row's centre to the drawing's corner, then out by the outset, because the
            // widget's own corner lies beyond the drawing by that margin.
            const QPointF topLeft = rowCentre + layer.offset - QPointF(drawn.width(), drawn.height()) / 2 -
                                    QPointF(layer.outset, layer.outset);
            layer.widget->move(int(std::lround(topLeft.x())), int(std::lround(topLeft.y())));
        }
        y += row.size.height() + spacing;
    }
}

// Reads the widgets' actual positions, so the result is meaningful once layoutScene() has run.
QList<QRectF> OnboardingArt::pieceRects() const
{
    QList<QRectF> rects;
    for (const Row& row : sceneRows())
        for (const Layer& layer : row.layers)
            rects.append(QRectF(layer.widget->pos() + QPointF(layer.outset, layer.outset),
                                drawnSize(layer.widget, layer.outset)));
    return rects;
}

void OnboardingArt::resizeEvent(QResizeEvent*)
{
    layoutScene();
}

void OnboardingArt::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The pane's colour and the backdrop change only with the pane's size and the appearance, while
    // the cards in front animate and each of their frames draws again what lies under them: they
    // are drawn once into an image of the device's pixels and copied. Where the painter does not fall
    // on whole pixels the copy would be resampled, so they are drawn as they are.
    const QTransform device = painter.deviceTransform();
    const qreal ratio = device.m11();
    // The copy needs the same positive scale on both axes, no rotation or shear, and an origin on
    // a whole device pixel.
    const bool wholePixels = device.type() <= QTransform::TxScale && ratio > 0 && device.m22() == ratio &&
                             device.dx() == std::round(device.dx()) && device.dy() == std::round(device.dy());
    if (!wholePixels) {
        paintBackdrop(painter);
        return;
    }
    const QColor colour = Tokens::background.color();
    // Rounded up so that a fractional scale still covers the last pixel: 333 at 1.25 gives 416.25,
    // hence 417.
    const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
    // The ratio is compared as well as the size, because a pane 400 wide at ratio 1 and one 200
    // wide at ratio 2 both need 400 pixels.
    if (m_backdrop.size() != pixels || m_backdrop.devicePixelRatio() != ratio || m_backdropColour != colour) {
        m_backdrop = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // Set before the painter opens, so that paintBackdrop() draws in the pane's logical
        // coordinates on the image as it does on the widget.
        m_backdrop.setDevicePixelRatio(ratio);
        // A new QImage holds uninitialised memory, so it is cleared before anything is drawn on
        // it.
        m_backdrop.fill(Qt::transparent);
        QPainter image(&m_backdrop);
        paintBackdrop(image);
        m_backdropColour = colour;
    }
    painter.drawImage(QPointF(0, 0), m_backdrop);
}

void OnboardingArt::paintBackdrop(QPainter& painter) const
{
    painter.fillRect(rect(), Tokens::background.color());
    // The backdrop fills the pane, keeping its proportions; what overflows is cut.
    QSvgRenderer& picture = backdrop();
    // If the picture failed to load, the pane keeps its plain colour.
    if (!picture.isValid())
        return;
    const QSizeF natural = picture.defaultSize();
    // The larger factor covers both directions. A picture of 800 by 600 in a pane of 400 by 600
    // gives max(0.5, 1) = 1, so it is drawn 800 wide from x = -200 and loses 200 on each side.
    const double factor = std::max(width() / natural.width(), height() / natural.height());
    const QSizeF filled = natural * factor;
    picture.render(&painter,
                   QRectF(QPointF((width() - filled.width()) / 2, (height() - filled.height()) / 2), filled));
}

} // namespace quorvane
