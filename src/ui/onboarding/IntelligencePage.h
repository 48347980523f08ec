#pragma once

#include "ui/foundation/ModelProgress.h"

#include <QWidget>
#include <optional>

namespace quorvane {

class OnboardingView;
class PackCard;
class TokenLabel;

// The models' page content: the card of the understanding pack and a note under it (the download
// goes on in the background; or the pack can be added later in the settings; or this processor
// cannot run the models). Each time it comes on screen it starts the embedding model's download
// when that model is missing and the processor can run it, and only then.
class IntelligencePage final : public QWidget
{
    Q_OBJECT
public:
    explicit IntelligencePage(OnboardingView& view, QWidget* parent = nullptr);

    // The note under the card, and whether it is drawn in the primary colour; none once installed.
    struct Note
    {
        QString text;
        bool isPrimary = false;
        friend bool operator==(const Note&, const Note&) = default;
    };
    static std::optional<Note> note(const ModelProgress& pack);

    PackCard* packCard() const { return m_card; }
    TokenLabel* noteLabel() const { return m_note; }

private:
    void refresh();

    OnboardingView& m_view;
    PackCard* m_card;
    TokenLabel* m_note;
};

} // namespace quorvane
