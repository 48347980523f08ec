/*
 * Keeps a capsule's text in step with a model's scope while work goes on. The constructor builds
 * the row, connects the model, then calls `followScope` once, so the first text and size take the
 * same path as later ones. The accessible name is set once from the title and does not follow the
 * scope.
 */
#include "ui/preview/WaitingToastView.h"

#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/Spinner.h"
#include "ui/foundation/Tokens.h"
#include "ui/preview/ToastText.h"
#include "ui/rosette/RosaceModel.h"

#include <QHBoxLayout>

namespace quorvane {

WaitingToastView::WaitingToastView(const QString& title, RosaceModel* rosace, QWidget* parent)
    : ToastCapsule(parent)
    , m_title(title)
    , m_rosace(rosace)
    , m_spinner(new Spinner(16, this))
    , m_text(new ToastText(QString(), this))
    , m_stopButton(new CapsuleButton(tr("Arrêter"), {CapsuleButtonStyle::Kind::discreet, false}, this))
{
    m_stopButton->setFocusPolicy(Qt::NoFocus);
    row()->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row()->addWidget(m_text, 0, Qt::AlignVCenter);
    row()->addWidget(m_stopButton, 0, Qt::AlignVCenter);
    setTrailingPadding(8);
    setAccessibleName(announcement(title));
    connect(m_stopButton, &QAbstractButton::clicked, this, &WaitingToastView::stopRequested);
    // A null model is accepted: the text is then the title alone and stays so.
    if (rosace)
        connect(rosace, &RosaceModel::scopeChanged, this, &WaitingToastView::followScope);
    followScope();
}

QString WaitingToastView::shownText() const
{
    return m_text->text();
}

QString WaitingToastView::announcement(const QString& title)
{
    return tr("%1 continue. L'aperçu s'ouvrira à la fin.").arg(title);
}

void WaitingToastView::followScope()
{
    // The model is not owned here; the QPointer turns null when it is destroyed, and the text
    // falls back to the title.
    const QString scope = m_rosace ? m_rosace->scope() : QString();
    m_text->setText(scope.isEmpty() ? m_title : m_title + QStringLiteral(" · ") + scope);
    // The status line changes length as the analysis goes on: the panel fits the toast again.
    reportFittingSize();
}

} // namespace quorvane
