#pragma once

#include "ui/preview/PlanPreviewItem.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace quorvane {

class CapsuleButton;
class FooterSummary;
class PlanPreviewModel;
class PreviewList;
class TextLine;

// The content of the plan preview panel, 640 wide: the header (title, summary, subtitle), the pack
// offer card while there is one, the list of lines (overflow banner, empty state, group headers,
// rows, ignored files; at most 420 high, then it scrolls) and the footer (the model's summary,
// "Fermer" and "Valider"). It draws its model and changes it only through the model's operations;
// it takes no keys (the owner feeds them to the model) but scrolls its list to follow the focus.
// The header and the footer drag the panel. Main thread.
class PlanPreviewView : public QWidget
{
    Q_OBJECT
public:
    explicit PlanPreviewView(PlanPreviewModel& model, QWidget* parent = nullptr);
    ~PlanPreviewView() override;

    static constexpr int panelWidth = 640;
    static constexpr int cornerRadius = 16;
    static constexpr int maximumListHeight = 420;

    // The height of the list's lines, paddings, banner and empty state, capped at 420.
    static int listHeight(const PlanPreviewModel& model);
    // The panel's frame when it first shows at `size`: centred in the screen's available area.
    static QRect centredFrame(const QSize& size, const QRect& available);
    // The panel's frame after its content asked for `size`: the top edge and the left side stay.
    static QRect fittedFrame(const QRect& current, const QSize& size);

    QSize sizeHint() const override;

protected:
    // The parts, which tests examine through a subclass.
    CapsuleButton* validateButton() const { return m_validate; }
    CapsuleButton* closeButton() const { return m_close; }
    QWidget* header() const { return m_header; }
    QWidget* packCard() const { return m_packCard; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The footer's whole sentence, and the line that draws it.
    QString footerText() const;
    FooterSummary* footerSummary() const { return m_footerSummary; }
    // The widget of a line when it is built (lines out of view are not).
    QWidget* lineWidget(const PlanPreviewItem& item) const;

    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void styleScrollBar();
    void refresh();
    void refreshPackCard();
    void scrollToFocus();

    PlanPreviewModel& m_model;
    QVBoxLayout* m_layout = nullptr;
    TextLine* m_title = nullptr;
    TextLine* m_summary = nullptr;
    TextLine* m_subtitle = nullptr;
    QWidget* m_titleBlock = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_packCard = nullptr;
    QWidget* m_packSeparator = nullptr;
    QScrollArea* m_scroll = nullptr;
    PreviewList* m_list = nullptr;
    FooterSummary* m_footerSummary = nullptr;
    CapsuleButton* m_close = nullptr;
    CapsuleButton* m_validate = nullptr;
    std::optional<PlanPreviewItem> m_shownFocus;
};

} // namespace quorvane
