#pragma once

#include <QWidget>

namespace quorvane {

class OnboardingView;
class TokenLabel;

// The first tidy's content: three numbered steps (choose a folder, choose a petal, validate the
// plan) and, when the last folder chosen could not open the rosette, why. The folder buttons are
// the view's; their outcome is the view's folder choice.
class FirstTidyPage final : public QWidget
{
    Q_OBJECT
public:
    explicit FirstTidyPage(OnboardingView& view, QWidget* parent = nullptr);

    static QStringList steps();
    static QString busyLine();

    TokenLabel* busyLabel() const { return m_busy; }

private:
    void refresh();

    OnboardingView& m_view;
    TokenLabel* m_busy;
};

} // namespace quorvane
