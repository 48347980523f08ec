#pragma once

#include <QWidget>

namespace quorvane {

// One numbered step of a short procedure: the number in a tinted disc of 24 px, then its sentence
// (already translated), which wraps. Read once as "1. Choisis un dossier".
class Numbered final : public QWidget
{
    Q_OBJECT
public:
    Numbered(int number, const QString& text, QWidget* parent = nullptr);

    int number() const { return m_number; }
    // The text read for the step: the number, a full stop, a space and the sentence.
    static QString spoken(int number, const QString& text);

    static constexpr int discSide = 24;

private:
    int m_number;
};

} // namespace quorvane
