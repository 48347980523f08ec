#pragma once

#include <QWidget>

class QLineEdit;
class QTimer;

namespace quorvane {

// The query box of the search results window: a 16 by 16 glyph (a small spinner while a search
// runs, else the accent magnifying glass) and a plain text field, 8 apart on every side and 12
// between them. While the field holds the keyboard the box is filled with the quiet fill and ringed
// with the focus colour, 2 wide, inside a rounded rectangle of 8; otherwise it keeps its size
// without either.
class QueryBox final : public QWidget
{
    Q_OBJECT
public:
    explicit QueryBox(QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    bool isSpinning() const { return m_spinning; }
    void setSpinning(bool spinning);
    // Recolours the field for the appearance in use.
    void applyAppearance();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Glyph;

    Glyph* m_glyph = nullptr;
    QLineEdit* m_field = nullptr;
    bool m_spinning = false;
};

} // namespace quorvane
