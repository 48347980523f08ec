#include "../ui/LayoutChecks.h"
#include "../ui/ViewRendering.h"
#include "CoordinatorShell.h"
#include "FakeAppearance.h"
#include "FakeLoginItem.h"
#include "LaptopScreen.h"
#include "app/Application.h"
#include "app/FloatingPanel.h"
#include "app/MainWindowModel.h"
#include "app/MainWindowScene.h"
#include "app/onboarding/OnboardingScene.h"
#include "execution/Executor.h"
#include "execution/Journal.h"
#include "ui/actions/ActionForm.h"
#include "ui/actions/ActionTile.h"
#include "ui/actions/ActionsView.h"
#include "ui/actions/IconPicker.h"
#include "ui/actions/PetalSettings.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/ShortcutRecorder.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Translations.h"
#include "ui/mainwindow/HistoryController.h"
#include "ui/mainwindow/HistoryRowView.h"
#include "ui/mainwindow/HistoryTab.h"
#include "ui/mainwindow/HistoryView.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/onboarding/art/RosaceDemo.h"
#include "ui/preview/PlanPreviewContent.h"
#include "ui/preview/ToastContent.h"

#include <QAbstractAnimation>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QtTest>
#include <functional>
#include <memory>

using namespace quorvane;
using namespace quorvane::test;
using platform::ColorScheme;
using Settings = platform::Appearance::Settings;

// Every window of ours follows a change of appearance whole: each is opened with one appearance,
// the desktop changes to another, and what the window then shows on screen is compared with the
// same window opened with that other appearance. What is compared is the window's own pixels as
// last painted (the screen's copy of it), not a fresh rendering, so a view that keeps the colours
// it read once, or that is not painted again, shows up as it would to a person.

namespace {

// A started application in a home of its own, the run of an earlier tidy in its journal and files
// to tidy beside it, with a login item of its own; the window under test is opened from it.
struct Desk
{
    TempTree tree;
    FakeLoginItem loginItem;
    MainWindowModel mainWindowModel;
    std::unique_ptr<CoordinatorShell> shell;
    // As in the program, the application repaints its windows when the appearance changes.
    std::unique_ptr<Application> application;
    std::unique_ptr<MainWindowScene> mainWindow;
    std::unique_ptr<OnboardingScene> onboarding;

    // `journal`: a journal to start from, copied.
    explicit Desk(const QString& journal)
    {
        tree.file("Téléchargements/facture.pdf", "%PDF-1.4\n");
        tree.file("Téléchargements/photo.jpg", "jpeg");
        const QString journalPath = tree.path("journal.sqlite");
        QFile::copy(journal, journalPath);
        shell = std::make_unique<CoordinatorShell>(
            journalPath, [this](ShellBackends& backends) { backends.mainWindow = &mainWindowModel; });
        application = std::make_unique<Application>(**shell, [] {});
        (*shell)->start();
        mainWindow = std::make_unique<MainWindowScene>(**shell, mainWindowModel);
        GeneralServices general;
        general.loginItem = &loginItem;
        general.settings = &shell->settings;
        mainWindow->setGeneralServices(general);
        OnboardingScene::Services services;
        services.settings = &shell->settings;
        onboarding = std::make_unique<OnboardingScene>(**shell, services);
    }
    ~Desk()
    {
        onboarding.reset();
        mainWindow.reset();
        application.reset();
        shell.reset();
    }
    Coordinator& coordinator() { return **shell; }
    QString path(const QString& relative) const { return tree.path(relative); }
};

// Opens a window from a desk and waits for what it shows to be known: its top-level window, none
// when it did not come.
using Opener = std::function<QWidget*(Desk&)>;

// Whether the History tab lists its runs, each checked and shown.
bool isListed(const HistoryTab* history)
{
    if (!history || history->controller()->rows().isEmpty())
        return false;
    for (const HistoryRow& row : history->controller()->rows()) {
        const HistoryRowView* view = history->view()->rowView(row.id);
        if (row.status.kind == HistoryRow::Status::Kind::checking || !view || !view->isVisible())
            return false;
    }
    return true;
}

QWidget* mainWindowOn(Desk& desk, MainTab tab)
{
    desk.mainWindowModel.setTab(tab);
    desk.mainWindow->open();
    MainWindow* window = desk.mainWindow->window();
    if (tab == MainTab::history &&
        !QTest::qWaitFor([window] { return isListed(window->historyTab()); }, 30000))
        return nullptr;
    return window;
}

// The icon picker over the new-action form of the Actions tab.
QWidget* iconPicker(Desk& desk)
{
    desk.mainWindowModel.setActionDraft(ActionDraft::make(QStringLiteral("Factures"), {}, std::nullopt,
                                                          PetalIcon::symbol(QStringLiteral("doc"))));
    if (!mainWindowOn(desk, MainTab::actions))
        return nullptr;
    ActionForm* form = desk.mainWindow->actionsTab()->view()->form();
    if (!form)
        return nullptr;
    form->iconButton()->click();
    return form->iconPicker() ? form->iconPicker()->window() : nullptr;
}

// The new-action form of the Actions tab, « Plus de critères » open: every field of it shown.
QWidget* actionForm(Desk& desk)
{
    desk.mainWindowModel.setActionDraft(
        ActionDraft::make(QStringLiteral("Factures"), {}, std::nullopt, std::nullopt));
    if (!mainWindowOn(desk, MainTab::actions))
        return nullptr;
    ActionForm* form = desk.mainWindow->actionsTab()->view()->form();
    if (!form)
        return nullptr;
    form->moreCriteriaButton()->click();
    return form;
}

// The settings of the Actions tab's first petal, with the icon picker's search field.
QWidget* petalSettings(Desk& desk)
{
    if (!mainWindowOn(desk, MainTab::actions))
        return nullptr;
    ActionTile* tile = desk.mainWindow->actionsTab()->view()->tiles().constFirst();
    tile->select();
    return tile->settings() ? tile->settings()->window() : nullptr;
}

QWidget* rosette(Desk& desk)
{
    Coordinator& coordinator = desk.coordinator();
    coordinator.placeRosace(false);
    coordinator.showSelection(
        {{desk.path("Téléchargements/facture.pdf"), desk.path("Téléchargements/photo.jpg")}, std::nullopt});
    // Every petal planned, the last ones enabled or not.
    if (!QTest::qWaitFor(
            [&] {
                return coordinator.outcomes().contains(RuleAction::duplicates()) &&
                       coordinator.outcomes().contains(RuleAction::cleanUp());
            },
            30000))
        return nullptr;
    return coordinator.rosacePanel();
}

QWidget* preview(Desk& desk)
{
    const QString downloads = desk.path("Téléchargements");
    const Plan plan{{downloads},
                    {FileOperation::move(downloads + "/facture.pdf", downloads + "/Documents/facture.pdf"),
                     FileOperation::move(downloads + "/photo.jpg", downloads + "/Images/photo.jpg")}};
    desk.coordinator().showPreview(PlanPreviewContent(QStringLiteral("Par type"), std::nullopt,
                                                      Proposal{plan, {}, 0}, plan.operations.size(),
                                                      EmptyMessage{}, {}, false),
                                   std::nullopt);
    return desk.coordinator().previewPanel();
}

QWidget* searchWindow(Desk& desk)
{
    desk.coordinator().toggleSearch();
    return desk.coordinator().resultsPanel();
}

QWidget* commandBar(Desk& desk)
{
    desk.coordinator().placeRosace(false);
    desk.coordinator().openBar(QStringLiteral("ran"));
    return desk.coordinator().barPanel();
}

QWidget* toast(Desk& desk)
{
    desk.coordinator().showToast(ToastContent::tidied(12), true);
    return desk.coordinator().toastPanel();
}

QWidget* firstRun(Desk& desk)
{
    desk.onboarding->model().showWindow();
    return desk.onboarding->model().window();
}

// Whether nothing in the window moves: no animation of its own runs, and the first-run window's
// demonstration of the rosette, which steps on the clock, has played to its end.
bool isStill(const QWidget* window)
{
    for (const QAbstractAnimation* animation : window->findChildren<QAbstractAnimation*>())
        if (animation->state() == QAbstractAnimation::Running)
            return false;
    for (const RosaceDemo* demo : window->findChildren<RosaceDemo*>())
        if (demo->isVisible() && demo->isRunning())
            return false;
    return true;
}

// The window's pixels as the screen holds them.
QImage onScreen(QWidget* window)
{
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The window drawn afresh over nothing, for the pixels it covers whole: those it draws opaque. The
// others (a panel's rounded corners and shadow) blend with what lies under them, which this screen,
// without transparency, keeps from the window's previous painting.
QImage drawnAlone(QWidget* window)
{
    QImage drawn(window->size(), QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    window->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    return drawn;
}

// How far a channel of an opaque pixel may stray: a pixel that the window's layers make opaque
// together keeps a trace of what lay under its lowest layer, a level or two. A change of
// appearance moves every colour it touches much further.
constexpr int kRounding = 2;

// Where and how much two pictures of the same size differ: the pixels that differ, their bounds and
// the largest difference of one channel.
struct Difference
{
    qsizetype pixels = 0;
    QRect bounds;
    int largest = 0;

    QString describe() const
    {
        return QStringLiteral("%1 pixels in (%2,%3 %4×%5), by up to %6")
            .arg(pixels)
            .arg(bounds.x())
            .arg(bounds.y())
            .arg(bounds.width())
            .arg(bounds.height())
            .arg(largest);
    }
};

// Over the pixels `alone` covers whole, by more than kRounding.
Difference difference(const QImage& a, const QImage& b, const QImage& alone)
{
    if (a.size() != b.size() || a.size() != alone.size())
        return {qsizetype(a.width()) * a.height(), a.rect() | b.rect(), 255};
    Difference found;
    for (int y = 0; y < a.height(); ++y) {
        const auto* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        const auto* covered = reinterpret_cast<const QRgb*>(alone.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (qAlpha(covered[x]) < 255)
                continue;
            int largest = 0;
            for (const int shift : {0, 8, 16})
                largest = std::max(
                    largest, std::abs(int((left[x] >> shift) & 0xFF) - int((right[x] >> shift) & 0xFF)));
            if (largest <= kRounding)
                continue;
            ++found.pixels;
            found.bounds |= QRect(x, y, 1, 1);
            found.largest = std::max(found.largest, largest);
        }
    }
    return found;
}

// A window as opened with one appearance: its pixels on screen and drawn alone.
struct Reference
{
    QImage shown;
    QImage alone;
};

QString describe(const Settings& settings)
{
    return (settings.isDark() ? QStringLiteral("dark") : QStringLiteral("light")) +
           (settings.increasedContrast ? QStringLiteral("_contrast") : QString());
}

Settings settingsOf(ColorScheme scheme, bool increasedContrast = false)
{
    Settings settings;
    settings.colorScheme = scheme;
    settings.increasedContrast = increasedContrast;
    return settings;
}

// `top` laid over `under`, as a painter blends it.
QColor over(const QColor& top, const QColor& under)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
                            float(top.greenF() * a + under.greenF() * (1 - a)),
                            float(top.blueF() * a + under.blueF() * (1 - a)));
}

// Whether two colours differ by no more than a painter's rounding.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= kRounding && std::abs(a.green() - b.green()) <= kRounding &&
           std::abs(a.blue() - b.blue()) <= kRounding;
}

QString hex(const QColor& color)
{
    return color.name(QColor::HexRgb);
}

} // namespace

Q_DECLARE_METATYPE(Opener)
Q_DECLARE_METATYPE(Settings)

class TestAppearanceSwitch : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance;
    TempTree m_home;
    QString m_journal;

    // Opens the window on the desk and waits for it to be shown and still.
    QWidget* open(Desk& desk, const Opener& opener)
    {
        QWidget* window = opener(desk);
        if (!window || !QTest::qWaitForWindowExposed(window) ||
            !QTest::qWaitFor([&] { return isStill(window); }, 20000))
            return nullptr;
        // What the last changes asked for (layouts, the painting) is done.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return window;
    }

    // The window as opened with these settings, painted whole once still.
    std::optional<Reference> reference(const Opener& opener, const Settings& settings)
    {
        m_appearance.set(settings);
        Desk desk(m_journal);
        QWidget* window = open(desk, opener);
        if (!window)
            return std::nullopt;
        window->repaint();
        return Reference{onScreen(window), drawnAlone(window)};
    }

    // Waits for the window on screen to become the reference; false, with the pictures saved and
    // the difference told, when it does not.
    static bool becomes(QWidget* window, const Reference& reference, const QString& name)
    {
        if (QTest::qWaitFor(
                [&] { return difference(onScreen(window), reference.shown, reference.alone).pixels == 0; },
                20000))
            return true;
        const QImage shown = onScreen(window);
        shown.save(outputPath(name + QStringLiteral("_shown.png")));
        reference.shown.save(outputPath(name + QStringLiteral("_expected.png")));
        qWarning().noquote() << difference(shown, reference.shown, reference.alone).describe()
                             << "differ; see" << outputPath(name + QStringLiteral("_*.png"));
        return false;
    }

private slots:
    void initTestCase()
    {
        platform::Appearance::install(&m_appearance);
        // A small laptop's screen, with the desktop's panels: every window must fit its free area.
        QVERIFY(test::useLaptopScreen());
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_home.path(".config").toUtf8());
        qputenv("XDG_DATA_HOME", m_home.path(".local/share").toUtf8());
        useInterfaceFont();
        // A text cursor shows without blinking, the same in every picture.
        QApplication::setCursorFlashTime(0);
        // An earlier tidy, for the History tab: one journal, copied to every desk, so that its run
        // has the same date everywhere.
        const QString downloads = m_home.path("Téléchargements");
        m_home.file("Téléchargements/notes.txt", "notes");
        m_journal = m_home.path("journal.sqlite");
        auto journal = std::make_shared<Journal>(m_journal);
        const ExecutionReport report = Executor(journal).run(
            Plan{{downloads},
                 {FileOperation::move(downloads + "/notes.txt", downloads + "/Textes/notes.txt")}},
            QStringLiteral("Par type"));
        QCOMPARE(report.succeededCount(), 1);
    }
    void cleanupTestCase() { platform::Appearance::install(nullptr); }

    // Every field of our windows has its edge in the border token in light, in dark and in dark with
    // increased contrast (the selected border while it has the keyboard): the edge's pixels, in the
    // middle of its left and top sides, are the token laid over what is behind the field or over
    // the field's own fill. The query fields of the search window and of the command bar have no
    // edge of their own, the window being their frame: their edge's pixels are what is behind them.
    // The General tab's fields are its shortcut recorders.
    void fieldsHaveTheirEdge_data()
    {
        QTest::addColumn<Opener>("opener");
        QTest::addColumn<Settings>("settings");
        const QList<std::pair<const char*, Opener>> windows{
            {"main window, General", [](Desk& desk) { return mainWindowOn(desk, MainTab::general); }},
            {"search window", searchWindow},
            {"command bar", commandBar},
            {"new-action form", actionForm},
            {"icon picker", iconPicker},
            {"petal settings", petalSettings},
        };
        for (const auto& [name, opener] : windows)
            for (const Settings& settings : {settingsOf(ColorScheme::light), settingsOf(ColorScheme::dark),
                                             settingsOf(ColorScheme::dark, true)})
                QTest::addRow("%s, %s", name, qPrintable(describe(settings))) << opener << settings;
    }

    void fieldsHaveTheirEdge()
    {
        QFETCH(Opener, opener);
        QFETCH(Settings, settings);
        const auto restore = qScopeGuard([this] { m_appearance.set(Settings()); });
        m_appearance.set(settings);
        Desk desk(m_journal);
        QWidget* window = open(desk, opener);
        QVERIFY(window);
        // Each field and whether it has an edge of its own.
        QList<std::pair<QWidget*, bool>> fields;
        for (QLineEdit* field : window->findChildren<QLineEdit*>())
            if (field->isVisibleTo(window))
                fields.append({field, field->hasFrame()});
        for (ShortcutRecorder* recorder : window->findChildren<ShortcutRecorder*>())
            if (recorder->isVisibleTo(window))
                fields.append({recorder, true});
        QVERIFY(!fields.isEmpty());
        QStringList faults;
        for (const auto& [field, framed] : std::as_const(fields)) {
            for (QWidget* w = field->parentWidget(); w && w != window; w = w->parentWidget())
                if (auto* scroll = qobject_cast<QScrollArea*>(w))
                    scroll->ensureWidgetVisible(field, 0, 8);
            QCoreApplication::processEvents();
            const QImage drawn = window->grab().toImage();
            const QPoint origin = field->mapTo(window, QPoint());
            const QColor token =
                (field->hasFocus() ? Tokens::borderSelected : Tokens::border).resolved(settings);
            const QPoint middle(field->width() / 2, field->height() / 2);
            // The edge, a pixel outside it and a pixel inside it, on the left side and on the top.
            for (const auto& [edge, outward] : {std::pair(QPoint(0, middle.y()), QPoint(-1, 0)),
                                                std::pair(QPoint(middle.x(), 0), QPoint(0, -1))}) {
                const QPoint at = origin + edge;
                const QColor shown = drawn.pixelColor(at);
                const QColor behind = drawn.pixelColor(at + outward);
                const QColor fill = drawn.pixelColor(at - outward);
                const bool right = framed ? near(shown, over(token, behind)) || near(shown, over(token, fill))
                                          : near(shown, behind);
                if (!right)
                    faults << QStringLiteral("%1: edge %2 at (%3,%4) over %5 (fill %6), expected %7")
                                  .arg(test::layout::nameOf(field), hex(shown))
                                  .arg(at.x())
                                  .arg(at.y())
                                  .arg(hex(behind), hex(fill),
                                       framed ? hex(over(token, behind)) + QStringLiteral(" or ") +
                                                    hex(over(token, fill))
                                              : hex(behind));
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void followsAChange_data()
    {
        QTest::addColumn<Opener>("opener");
        QTest::addColumn<bool>("hasLayout"); // the rosette's petals lie on each other by design
        QTest::addColumn<QString>("language");
        QTest::addColumn<Settings>("first");
        QTest::addColumn<Settings>("second");
        struct Window
        {
            const char* name;
            Opener opener;
            bool hasLayout = true;
        };
        const Opener general = [](Desk& desk) { return mainWindowOn(desk, MainTab::general); };
        const QList<Window> windows{
            {"main window, General", general},
            {"main window, Actions", [](Desk& desk) { return mainWindowOn(desk, MainTab::actions); }},
            {"main window, History", [](Desk& desk) { return mainWindowOn(desk, MainTab::history); }},
            {"icon picker", iconPicker},
            {"first-run window", firstRun},
            {"rosette", rosette, false},
            {"preview", preview},
            {"search window", searchWindow},
            {"command bar", commandBar},
            {"toast", toast},
        };
        const Settings light = settingsOf(ColorScheme::light);
        const Settings dark = settingsOf(ColorScheme::dark);
        for (const Window& window : windows)
            for (const QString language : {QStringLiteral("fr"), QStringLiteral("en")})
                QTest::addRow("%s, %s", window.name, qPrintable(language))
                    << window.opener << window.hasLayout << language << light << dark;
        // The lines between the settings, turned strong and back.
        QTest::newRow("main window, General, contrast")
            << general << true << "fr" << dark << settingsOf(ColorScheme::dark, true);
    }

    // Opened with the first settings and changed to the second, the window is the one opened with
    // the second, pixel for pixel; the same from the second to the first.
    void followsAChange()
    {
        QFETCH(Opener, opener);
        QFETCH(bool, hasLayout);
        QFETCH(QString, language);
        QFETCH(Settings, first);
        QFETCH(Settings, second);
        const auto restore = qScopeGuard([this] {
            Translations::install(QStringLiteral("fr"));
            m_appearance.set(Settings());
        });
        QVERIFY(Translations::install(language));
        const QString row = QString::fromUtf8(QTest::currentDataTag())
                                .replace(QRegularExpression(QStringLiteral("\\W+")), "_");

        const std::optional<Reference> openedFirst = reference(opener, first);
        QVERIFY(openedFirst);
        const std::optional<Reference> openedSecond = reference(opener, second);
        QVERIFY(openedSecond);
        const std::pair<Settings, Reference> one{first, *openedFirst};
        const std::pair<Settings, Reference> other{second, *openedSecond};
        for (const auto& [from, to] : {std::pair(&one, &other), std::pair(&other, &one)}) {
            m_appearance.set(from->first);
            Desk desk(m_journal);
            QWidget* window = open(desk, opener);
            QVERIFY(window);
            const QString name = QStringLiteral("change_%1_to_%2").arg(row, describe(to->first));
            // Opened again, it is the window opened before with these settings.
            QVERIFY2(becomes(window, from->second, name + QStringLiteral("_before")),
                     "the window differs from one opened the same way: the test cannot compare it");
            m_appearance.set(to->first);
            QVERIFY2(becomes(window, to->second, name),
                     qPrintable(QStringLiteral("changed to %1, the window is not the one opened so")
                                    .arg(describe(to->first))));
            if (hasLayout) {
                const QStringList faults = layoutFaults(window);
                QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
            }
        }
    }
};

QTEST_MAIN(TestAppearanceSwitch)
#include "tst_appearance_switch.moc"
