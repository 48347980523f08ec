#pragma once

#include "ui/foundation/ModelProgress.h"
#include "ui/onboarding/RoundedCard.h"

#include <QtGlobal>

class QLabel;
class QVariantAnimation;

namespace quorvane {

class Done;
class ProgressBar;
class TokenLabel;

// The understanding pack, "Quorvane AI", on the models' page: its size, a badge ("Recommandé" while
// it is missing or failed, "Installé" once it is there), the state of its download (progress,
// check, or why it failed) and three things it adds. It shows state only: the page's buttons start
// the download. One container for assistive technologies, named "Quorvane AI".
class PackCard final : public RoundedCard
{
    Q_OBJECT
public:
    PackCard(const ModelProgress& pack, qint64 size, QWidget* parent = nullptr);

    const ModelProgress& pack() const { return m_pack; }
    void setPack(const ModelProgress& pack);
    void setSize(qint64 size);

    // What the card says of a state, for the page and the tests.
    enum class Badge
    {
        none,
        recommended,
        installed
    };
    static Badge badge(const ModelProgress& pack);
    // The status line: none while missing or installed, and while downloading (the progress block
    // shows instead).
    static std::optional<QString> statusLine(const ModelProgress& pack);
    static QString title(qint64 size);
    static QStringList features();

    // What is on screen.
    QWidget* badgeWidget() const;
    TokenLabel* statusLabel() const { return m_status; }
    ProgressBar* progressBar() const { return m_bar; }
    QLabel* progressText() const;

private:
    void apply(bool animated);

    ModelProgress m_pack;
    qint64 m_size;
    TokenLabel* m_title;
    QWidget* m_recommended;
    Done* m_installed;
    TokenLabel* m_status;
    QWidget* m_progress;
    ProgressBar* m_bar;
    TokenLabel* m_progressText;
    QVariantAnimation* m_fill;
};

} // namespace quorvane
