#pragma once

#include <QWidget>

namespace quorvane {

class TokenLabel;

// The onboarding's small completion label: a green check mark, then a short text ("Installé").
// Read as its text alone.
class Done final : public QWidget
{
    Q_OBJECT
public:
    explicit Done(const QString& label, QWidget* parent = nullptr);

    QString label() const;

private:
    TokenLabel* m_label;
};

} // namespace quorvane
