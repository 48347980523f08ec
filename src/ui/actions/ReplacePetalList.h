#pragma once

#include "ui/rosette/PetalItem.h"
#include "ui/rosette/PetalLayout.h"

#include <QList>
#include <QWidget>
#include <functional>

class QLabel;

namespace quorvane {

class ReplacePetalRow;

// "Remplacer quel pétale ?": asked when the rosette is full and an action should go on it. One
// numbered row per petal; choosing the row numbered n hands index n − 1 to `onChoose`.
class ReplacePetalList final : public QWidget
{
    Q_OBJECT
public:
    ReplacePetalList(const PetalItem& item, const PetalLayout& layout, std::function<void(int)> onChoose,
                     QWidget* parent = nullptr);

    QLabel* heading() const { return m_heading; }
    QLabel* explanation() const { return m_explanation; }
    const QList<ReplacePetalRow*>& rows() const { return m_rows; }

    static constexpr double listWidth = 256;

    // "« <title> » prend sa place ; l'autre retourne dans « À ajouter »."
    static QString explanationText(const QString& title);

private:
    QLabel* m_heading = nullptr;
    QLabel* m_explanation = nullptr;
    QList<ReplacePetalRow*> m_rows;
};

} // namespace quorvane
