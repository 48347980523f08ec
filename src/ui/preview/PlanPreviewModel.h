#pragma once

#include "ui/foundation/CheckState.h"
#include "ui/preview/PackOffer.h"
#include "ui/preview/PlanPreviewContent.h"
#include "ui/preview/PlanPreviewItem.h"
#include "ui/preview/PlanSummaryPart.h"

#include <QHash>
#include <QObject>
#include <QRectF>
#include <QSet>
#include <optional>

namespace quorvane {

// The model behind one shown plan preview: the content and the user's choices on it (unchecked
// rows, collapsed sections, the line with the keyboard focus) and the pack offer. It turns the
// check marks into the plan to run and the footer's sentence, moves the focus over the visible lines
// and says what the focused line is; what the preview asks of its owner (close, validate, another
// destination, the pack, a new height) goes out as signals. It never touches files or windows,
// apart from reading file statuses on a worker thread when asked (`readFileFactsInBackground`).
// Main thread only; every change notifies only when the value differs, and the request signals are
// emitted synchronously after the model's own state is updated.
class PlanPreviewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quorvane::PlanPreviewContent content READ content NOTIFY contentChanged)
    Q_PROPERTY(QSet<qint64> unchecked READ unchecked NOTIFY uncheckedChanged)
    Q_PROPERTY(QSet<quorvane::PlanPreviewItem> collapsed READ collapsed NOTIFY collapsedChanged)
    Q_PROPERTY(std::optional<quorvane::PlanPreviewItem> focus READ focus WRITE setFocus NOTIFY focusChanged)
    Q_PROPERTY(std::optional<quorvane::PackOffer> packOffer READ packOffer WRITE setPackOffer NOTIFY
                   packOfferChanged)
public:
    using Item = PlanPreviewItem;

    // Above this many operations every section starts collapsed.
    static constexpr qint64 collapseThreshold = 50;

    explicit PlanPreviewModel(const PlanPreviewContent& content, QObject* parent = nullptr);
    ~PlanPreviewModel() override;

    const PlanPreviewContent& content() const { return m_content; }
    const QSet<qint64>& unchecked() const { return m_unchecked; }
    const QSet<Item>& collapsed() const { return m_collapsed; }
    const std::optional<Item>& focus() const { return m_focus; }
    void setFocus(const std::optional<Item>& focus);
    const std::optional<PackOffer>& packOffer() const { return m_packOffer; }
    void setPackOffer(const std::optional<PackOffer>& offer);
    const QHash<qint64, PlanPreviewContent::Row>& rows() const { return m_rows; }
    const QHash<qint64, QString>& groupOfRow() const { return m_groupOfRow; }

    // The last frame the view reported for each row, in the preview's own coordinates. Plain
    // storage: writing it notifies nobody.
    QHash<qint64, QRectF> rowFrames;

    // ---- Content ------------------------------------------------------------------------------

    // Shows new content after the action was planned again, carrying the unchecked files, the
    // collapsed sections and the focused file over; `file` comes back checked.
    void replaceContent(const PlanPreviewContent& content, const Path& file);
    // Rebuilds `rows` and `groupOfRow` from the content.
    void reindex();
    // Reads the cloud downloads and volume tests of the plan on a worker thread and puts them into
    // the content when they arrive, unless the content was replaced meanwhile.
    void readFileFactsInBackground();

    // ---- Queries ------------------------------------------------------------------------------

    std::optional<PlanPreviewContent::Row> row(qint64 id) const;
    std::optional<QRectF> rowFrame(const Path& file) const;
    bool isChecked(qint64 id) const { return !m_unchecked.contains(id); }
    bool isCollapsed(const Item& item) const { return m_collapsed.contains(item); }
    CheckState checkState(const PlanPreviewContent::Group& group) const;
    qint64 operationCount() const { return m_content.plan.operations.size(); }
    qint64 checkedCount() const { return operationCount() - m_unchecked.size(); }
    bool hasCheckedOperations() const { return m_unchecked.size() < operationCount(); }
    Plan checkedPlan() const;
    QList<Item> visibleItems() const;
    // The footer's sentence: what the checked operations do, how many rows are to check and how
    // many files are left alone, joined with " · ".
    QString summary() const;
    // The same sentence in its parts, in order.
    QList<PlanSummaryPart> summaryParts() const;

    // ---- Changes ------------------------------------------------------------------------------

    // Focuses the line, then flips a row's check mark or checks or unchecks a whole group.
    void toggle(const Item& item);
    // Focuses the row and asks for another destination for its file, when the content allows it.
    void changeDestination(qint64 rowID);
    // Drops the offer, says the answer, then that the height may have changed.
    void answerPackOffer(bool download);
    // The user closes the preview ("Fermer", Escape): emits closeRequested.
    void requestClose();
    // The user validates the checked plan ("Valider", Return): emits validated.
    void validate();

    // ---- Keyboard focus, sections and spoken text ---------------------------------------------

    void moveFocus(qint64 step);
    void collapseFocused();
    void expandFocused();
    void setCollapsed(const Item& item, bool collapsed);
    void toggleCollapsed(const Item& item);
    void toggleFocused();
    // The file Quick Look shows for the focused line (the first row's file without focus); none
    // for an ignored file whose name is not UTF-8, which no path names.
    std::optional<Path> focusedFile() const;
    // What a screen reader says for the focused line; none without focus.
    std::optional<QString> focusAnnouncement() const;

signals:
    void contentChanged();
    void uncheckedChanged();
    void collapsedChanged();
    void focusChanged();
    void packOfferChanged();
    void rowsChanged();
    void groupOfRowChanged();

    void closeRequested();
    void validated();
    // The preview's height may have changed: a section collapsed or expanded, the content replaced,
    // the pack offer answered.
    void layoutChanged();
    // The user asks for another destination for this file.
    void destinationChangeRequested(const quorvane::Path& file);
    void packDownloadRequested();
    void packOfferDismissed();

private:
    void setContent(const PlanPreviewContent& content);
    void setUnchecked(const QSet<qint64>& unchecked);
    void setCollapsedSet(const QSet<Item>& collapsed);
    const PlanPreviewContent::Group* findGroup(const QString& id) const;
    const PlanPreviewContent::IgnoredRow* findIgnored(qint64 id) const;
    bool isToCheck(const PlanPreviewContent::Row& row) const;

    PlanPreviewContent m_content;
    QSet<qint64> m_unchecked;
    QSet<Item> m_collapsed;
    std::optional<Item> m_focus;
    std::optional<PackOffer> m_packOffer;
    QHash<qint64, PlanPreviewContent::Row> m_rows;
    QHash<qint64, QString> m_groupOfRow;
    quint64 m_generation = 0; // bumped by every replacement; stale file facts are dropped
};

} // namespace quorvane
