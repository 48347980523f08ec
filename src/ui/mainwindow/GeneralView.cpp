#include "ui/mainwindow/GeneralView.h"

#include "platform/desktop/Appearance.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/CardOutline.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/ShortcutRecorder.h"
#include "ui/foundation/ToggleSwitch.h"
#include "ui/foundation/TokenPalette.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/WindowFit.h"
#include "ui/foundation/Wording.h"
#include "ui/mainwindow/Drawing.h"
#include "ui/mainwindow/SettingRow.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace quorvane {

using platform::Shortcut;

namespace {

constexpr double kCardRadius = 12;

// A card of rows: clipped to its rounded rectangle, outlined, with no fill of its own.
class SettingsCard final : public QWidget
{
public:
    explicit SettingsCard(QWidget* parent)
        : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
    }

    // A 1-px line of the outline colour across the card.
    QWidget* addSeparator()
    {
        auto* line = new QWidget(this);
        line->setFixedHeight(1);
        line->setAutoFillBackground(true);
        TokenPalette::set(line, QPalette::Window, Tokens::border);
        layout()->addWidget(line);
        return line;
    }
    void add(QWidget* row) { layout()->addWidget(row); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintCardOutline(painter, rect(), kCardRadius, platform::Appearance::current().settings());
    }
};

CapsuleButton* secondaryButton(const QString& title, QWidget* parent)
{
    return new CapsuleButton(title, CapsuleButtonStyle{CapsuleButtonStyle::Kind::secondary, false}, parent);
}

// The control of a row: its pieces side by side, 16 px apart, at their own sizes.
QWidget* controls(std::initializer_list<QWidget*> pieces)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    for (QWidget* piece : pieces)
        row->addWidget(piece, 0, Qt::AlignVCenter);
    return box;
}

QString shortcutDescription(const std::optional<Shortcut::Rejection>& rejection,
                            const std::optional<QString>& error, const QString& hint)
{
    if (rejection)
        return Wording::shortcutRejection(*rejection);
    return error.value_or(hint);
}

} // namespace

GeneralView::GeneralView(const Inputs& inputs, Actions actions, bool showsAdvanced, QWidget* parent)
    : QScrollArea(parent)
    , m_inputs(inputs)
    , m_actions(std::move(actions))
    , m_showsAdvanced(showsAdvanced)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TokenPalette::set(this, QPalette::Window, Tokens::surface);
    setAutoFillBackground(true);
    viewport()->setAutoFillBackground(true);
    build();
    refresh();
}

GeneralView::~GeneralView()
{
    // A recording under way ends while the actions it reports to still exist.
    m_recorder->stop();
    m_searchRecorder->stop();
}

void GeneralView::build()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(40, 32, 40, 32);
    column->setSpacing(20);

    auto* title = new QLabel(tr("Général"), page);
    title->setFont(Tokens::font(22, QFont::DemiBold));
    TokenPalette::set(title, QPalette::WindowText, Tokens::textPrimary);
    column->addWidget(title);

    auto* card = new SettingsCard(page);

    m_recorder = makeRecorder(m_inputs.shortcut, &GeneralView::m_rejection, &Actions::onShortcut);
    m_shortcutRow = new SettingRow(tr("Ouvrir la rosace"), {}, false, m_recorder, card);
    card->add(m_shortcutRow);
    m_separators << card->addSeparator();

    m_searchRecorder =
        makeRecorder(m_inputs.searchShortcut, &GeneralView::m_searchRejection, &Actions::onSearchShortcut);
    m_searchShortcutRow = new SettingRow(Wording::searchShortcutName(), {}, false, m_searchRecorder, card);
    card->add(m_searchShortcutRow);
    m_separators << card->addSeparator();

    m_openSettings = secondaryButton(tr("Ouvrir les Paramètres"), nullptr);
    connect(m_openSettings, &QAbstractButton::clicked, this, [this] { m_actions.onOpenSystemSettings(); });
    m_launchSwitch = new ToggleSwitch(tr("Lancer Quorvane au démarrage"));
    connect(m_launchSwitch, &QAbstractButton::clicked, this, [this](bool on) {
        // The switch shows what the owner hands back.
        m_launchSwitch->setChecked(m_inputs.launchAtLogin != LaunchAtLogin::off);
        m_actions.onLaunchAtLoginChange(on);
    });
    m_launchRow = new SettingRow(tr("Lancer Quorvane au démarrage"), {}, false,
                                 controls({m_openSettings, m_launchSwitch}), card);
    card->add(m_launchRow);
    m_separators << card->addSeparator();

    m_packButton = secondaryButton(QString(), nullptr);
    connect(m_packButton, &QAbstractButton::clicked, this, [this] {
        if (m_inputs.pack.kind == ModelProgress::Kind::installed)
            confirmRemoval();
        else
            m_actions.onDownloadPack();
    });
    m_packRow = new SettingRow(tr("Quorvane AI : photos et sons"), {}, false, controls({m_packButton}), card);
    card->add(m_packRow);

    m_languageSeparator = card->addSeparator();
    m_relaunch = secondaryButton(tr("Relancer"), nullptr);
    connect(m_relaunch, &QAbstractButton::clicked, this, [this] { m_actions.onRelaunch(); });
    m_languageButton = secondaryButton(QString(), nullptr);
    m_languageMenu = new QMenu(this);
    connect(m_languageButton, &QAbstractButton::clicked, this, [this] {
        m_languageMenu->popup(m_languageButton->mapToGlobal(QPoint(0, m_languageButton->height())));
    });
    m_languageRow = new SettingRow(tr("Langue"), {}, false, controls({m_relaunch, m_languageButton}), card);
    card->add(m_languageRow);
    m_separators << card->addSeparator();

    m_updateButton = secondaryButton(tr("Rechercher les mises à jour"), nullptr);
    connect(m_updateButton, &QAbstractButton::clicked, this, [this] { m_actions.onCheckForUpdates(); });
    m_updatesRow = new SettingRow(tr("Mises à jour"), {}, false, controls({m_updateButton}), card);
    card->add(m_updatesRow);
    column->addWidget(card);

    // The advanced area: 12 px more above it, 12 px between its pieces.
    auto* advanced = new QVBoxLayout;
    advanced->setSpacing(12);
    advanced->setContentsMargins(0, 12, 0, 0);
    m_advancedHeader = new PlainButton(page);
    const QString headerText = tr("Réglages avancés");
    m_advancedHeader->paint = [this, headerText](QPainter& painter, const QRect& rect) {
        const double h = rect.height();
        painter.save();
        painter.translate(6, h / 2);
        painter.rotate(m_showsAdvanced ? 90 : 0);
        Drawing::symbol(painter, QRectF(-6, -6, 12, 12), QStringLiteral("chevron.right"), 8,
                        Tokens::iconPrimary);
        painter.restore();
        Drawing::text(painter, QRectF(20, 0, rect.width() - 20, h), headerText,
                      Tokens::font(13, QFont::DemiBold), Tokens::textPrimary);
    };
    m_advancedHeader->size = [headerText] {
        return QSize(
            int(std::ceil(20 + Drawing::textWidth(headerText, Tokens::font(13, QFont::DemiBold)) + 2)), 20);
    };
    m_advancedHeader->setFixedSize(m_advancedHeader->sizeHint());
    m_advancedHeader->setAccessibleName(headerText);
    m_advancedHeader->isAccessibleHeader = true;
    m_advancedHeader->action = [this] {
        setShowsAdvanced(!m_showsAdvanced);
        m_actions.onShowsAdvanced(m_showsAdvanced);
    };
    advanced->addWidget(m_advancedHeader, 0, Qt::AlignLeft);

    m_advancedArea = new QWidget(page);
    auto* area = new QVBoxLayout(m_advancedArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(12);
    auto* consents = new SettingsCard(m_advancedArea);
    m_usageSwitch = new ToggleSwitch(tr("Statistiques d'usage"));
    connect(m_usageSwitch, &QAbstractButton::clicked, this, [this](bool on) {
        m_usageSwitch->setChecked(m_inputs.advanced.usageStatistics);
        AdvancedSettings next = m_inputs.advanced;
        next.usageStatistics = on;
        m_actions.onAdvanced(next);
    });
    consents->add(new SettingRow(tr("Statistiques d'usage"), Wording::usageStatisticsHint(), false,
                                 m_usageSwitch, consents));
    consents->addSeparator();
    m_errorReportsSwitch = new ToggleSwitch(tr("Rapports d'erreurs"));
    connect(m_errorReportsSwitch, &QAbstractButton::clicked, this, [this](bool on) {
        m_errorReportsSwitch->setChecked(m_inputs.advanced.errorReports);
        AdvancedSettings next = m_inputs.advanced;
        next.errorReports = on;
        m_actions.onAdvanced(next);
    });
    consents->add(new SettingRow(tr("Rapports d'erreurs"), Wording::errorReportsHint(), false,
                                 m_errorReportsSwitch, consents));
    area->addWidget(consents);
    m_privacy = new CapsuleButton(
        tr("En savoir plus"), CapsuleButtonStyle{CapsuleButtonStyle::Kind::discreet, false}, m_advancedArea);
    connect(m_privacy, &QAbstractButton::clicked, this, [this] { m_actions.onPrivacy(); });
    area->addWidget(m_privacy, 0, Qt::AlignLeft);
    advanced->addWidget(m_advancedArea);
    column->addLayout(advanced);
    column->addStretch(1);
    setWidget(page);
}

ShortcutRecorder* GeneralView::makeRecorder(const Shortcut& shortcut,
                                            std::optional<Shortcut::Rejection> GeneralView::*rejection,
                                            std::function<void(const Shortcut&)> Actions::*record)
{
    auto* recorder = new ShortcutRecorder(shortcut);
    connect(recorder, &ShortcutRecorder::onReject, this,
            [this, rejection](std::optional<Shortcut::Rejection> why) {
                this->*rejection = why;
                refreshShortcutRows();
            });
    // The row forgets its refusal before the owner hears of the new combination.
    connect(recorder, &ShortcutRecorder::onRecord, this, [this, rejection, record](const Shortcut& recorded) {
        (this->*rejection).reset();
        refreshShortcutRows();
        (m_actions.*record)(recorded);
    });
    connect(recorder, &ShortcutRecorder::onRecordingChange, this,
            [this](bool recording) { m_actions.onShortcutRecording(recording); });
    return recorder;
}

void GeneralView::setInputs(const Inputs& inputs)
{
    if (inputs == m_inputs)
        return;
    m_inputs = inputs;
    refresh();
}

void GeneralView::setShowsAdvanced(bool shows)
{
    if (shows == m_showsAdvanced)
        return;
    m_showsAdvanced = shows;
    refresh();
}

int GeneralView::separatorCount() const
{
    int count = 0;
    for (QWidget* separator : m_separators)
        count += separator->isVisibleTo(widget()) ? 1 : 0;
    return count + (m_languageSeparator->isVisibleTo(widget()) ? 1 : 0);
}

QString GeneralView::updatesText(const QString& version, bool offersUpdateCheck)
{
    if (offersUpdateCheck)
        return tr("Version %1. Quorvane cherche les nouvelles versions chaque jour.").arg(version);
    return tr("Version %1").arg(version);
}

QString GeneralView::removalMessage(qint64 packSize)
{
    return tr("Les %1 sont rendus à ton disque. Tu pourras le télécharger à nouveau ici.")
        .arg(Wording::gigabytes(packSize));
}

std::optional<QString> GeneralView::packButtonTitle(const ModelProgress& pack)
{
    switch (pack.kind) {
    case ModelProgress::Kind::missing:
        return tr("Télécharger");
    case ModelProgress::Kind::failed:
        return pack.problem.resumes() ? tr("Reprendre") : tr("Réessayer");
    case ModelProgress::Kind::installed:
        return tr("Retirer");
    case ModelProgress::Kind::downloading:
    case ModelProgress::Kind::verifying:
        break;
    }
    return std::nullopt;
}

void GeneralView::refreshShortcutRows()
{
    m_shortcutRow->setDescription(
        shortcutDescription(m_rejection, m_inputs.shortcutError, Wording::rosaceShortcutHint()),
        m_rejection.has_value() || m_inputs.shortcutError.has_value());
    m_searchShortcutRow->setDescription(
        shortcutDescription(m_searchRejection, m_inputs.searchShortcutError, Wording::searchShortcutHint()),
        m_searchRejection.has_value() || m_inputs.searchShortcutError.has_value());
}

void GeneralView::refreshLanguage()
{
    const bool shown = m_inputs.language.has_value();
    m_languageSeparator->setVisible(shown);
    m_languageRow->setVisible(shown);
    if (!shown)
        return;
    const LanguageSetting& language = *m_inputs.language;
    m_languageRow->setDescription(
        Wording::languageNote(language.chosen, language.macLanguage, language.running), false);
    m_relaunch->setVisible(language.needsRelaunch());
    const QString title = Wording::languageChoice(language.chosen);
    m_languageButton->setText(title + QStringLiteral("  ▾"));
    m_languageButton->setAccessibleName(tr("Langue"));
    m_languageButton->setAccessibleDescription(title);
    m_languageButton->updateGeometry();

    m_languageMenu->clear();
    auto* group = new QActionGroup(m_languageMenu);
    const auto entry = [this, group](const QString& text, const std::optional<QString>& code, bool selected) {
        QAction* action = m_languageMenu->addAction(text);
        action->setCheckable(true);
        action->setChecked(selected);
        action->setData(code ? QVariant(*code) : QVariant());
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, code] { m_actions.onLanguage(code); });
    };
    entry(Wording::macLanguageChoice(language.macLanguage), std::nullopt, !language.chosen);
    m_languageMenu->addSeparator();
    for (const QString& code : language.orderedAvailable())
        entry(Wording::languageDisplayName(code), code, language.chosen == code);
}

void GeneralView::refresh()
{
    m_recorder->setShortcut(m_inputs.shortcut);
    m_searchRecorder->setShortcut(m_inputs.searchShortcut);
    refreshShortcutRows();

    m_launchRow->setDescription(Wording::launchAtLoginNote(m_inputs.launchAtLogin, m_inputs.couldNotChange),
                                m_inputs.couldNotChange);
    m_openSettings->setVisible(m_inputs.launchAtLogin == LaunchAtLogin::needsApproval);
    m_launchSwitch->setChecked(m_inputs.launchAtLogin != LaunchAtLogin::off);
    m_launchSwitch->setAccessibleDescription(m_launchRow->description());

    const bool unsupported = !m_inputs.missingInstructions.isEmpty();
    m_packRow->setDescription(unsupported ? Wording::unsupportedProcessor(m_inputs.missingInstructions)
                                          : Wording::packStatus(m_inputs.pack, m_inputs.packSize),
                              unsupported);
    // A pack already there can still be removed.
    const std::optional<QString> packTitle =
        unsupported && m_inputs.pack.kind != ModelProgress::Kind::installed ? std::nullopt
                                                                            : packButtonTitle(m_inputs.pack);
    m_packButton->setVisible(packTitle.has_value());
    if (packTitle) {
        m_packButton->setText(*packTitle);
        m_packButton->updateGeometry();
    }

    refreshLanguage();

    m_updatesRow->setDescription(updatesText(m_inputs.version, m_inputs.offersUpdateCheck), false);
    m_updateButton->setVisible(m_inputs.offersUpdateCheck);
    m_updateButton->setEnabled(m_inputs.canCheckForUpdates);

    m_usageSwitch->setChecked(m_inputs.advanced.usageStatistics);
    m_errorReportsSwitch->setChecked(m_inputs.advanced.errorReports);
    m_advancedArea->setVisible(m_showsAdvanced);
    m_advancedHeader->accessibleValue = m_showsAdvanced ? tr("Ouverts") : tr("Fermés");
    m_advancedHeader->update();
}

void GeneralView::confirmRemoval()
{
    if (m_removalDialog)
        return;
    auto* dialog = new QMessageBox(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setIcon(QMessageBox::NoIcon);
    dialog->setText(tr("Retirer l'option photos et sons ?"));
    dialog->setInformativeText(removalMessage(m_inputs.packSize));
    QPushButton* remove = dialog->addButton(tr("Retirer"), QMessageBox::AcceptRole);
    dialog->addButton(tr("Fermer"), QMessageBox::RejectRole);
    connect(dialog, &QMessageBox::buttonClicked, this, [this, remove](QAbstractButton* clicked) {
        if (clicked == remove)
            m_actions.onRemovePack();
    });
    m_removalDialog = dialog;
    WindowFit::keep(dialog);
    dialog->open();
}

} // namespace quorvane
