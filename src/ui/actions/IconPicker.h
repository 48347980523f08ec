#pragma once

#include "ui/rosette/PetalColor.h"
#include "ui/rosette/PetalIcon.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

namespace quorvane {

class PlainButton;

// The chooser of a petal's icon: a symbol of the catalogue (browsed by section or searched), one
// emoji typed, pasted or taken from the desktop's emoji chooser, optionally a colour, or a return to
// the default icon. Every choice is reported at once through the callbacks; the picker never closes
// itself and never changes what it shows as chosen: the owner passes the new values back with
// setCurrent and setColorCurrent. It keeps only its page, its search text and its emoji text.
class IconPicker final : public QWidget
{
    Q_OBJECT
public:
    // The colour row's value and report; absent: no colour row.
    struct ColorChoice
    {
        std::optional<PetalColor> current; // none: no colour
        std::function<void(std::optional<PetalColor>)> onPick;
    };

    // Declared in this order.
    enum class Tab
    {
        symbols,
        emoji
    };

    using IconCallback = std::function<void(const std::optional<PetalIcon>&)>;

    // `openEmojiChooser` opens the desktop's emoji chooser; without one the emoji page has the field
    // alone. Embedded, the picker has no padding or width of its own and a short heading; on its own
    // it is 320 px wide with 16 px around.
    IconPicker(const QString& title, const PetalIcon& current, const PetalIcon& defaultIcon,
               std::optional<ColorChoice> color, bool isEmbedded, IconCallback onPick,
               std::function<void()> openEmojiChooser = {}, QWidget* parent = nullptr);

    const PetalIcon& current() const { return m_current; }
    void setCurrent(const PetalIcon& current);
    void setColorCurrent(std::optional<PetalColor> color);

    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    QString query() const;
    QString emojiText() const;

    // What is shown, for tests and assistive checks.
    QLabel* heading() const { return m_heading; }
    QLineEdit* searchField() const { return m_search; }
    QLineEdit* emojiField() const { return m_emojiField; }
    PlainButton* emojiChooserButton() const { return m_chooserButton; }
    PlainButton* defaultButton() const { return m_defaultButton; }
    // The symbol cells in the order shown, by name.
    QStringList shownSymbols() const;
    QStringList shownSectionTitles() const;
    // The line shown when the search finds nothing; empty otherwise.
    QString noResultText() const;
    PlainButton* symbolButton(const QString& name) const { return m_cells.value(name); }
    // The nine swatches, "Aucune couleur" first; empty without a colour row.
    const QList<PlainButton*>& swatches() const { return m_swatches; }

    static constexpr double panelWidth = 320;
    static constexpr double padding = 16;
    static constexpr int columns = 8;
    static constexpr double cellSide = 32;
    static constexpr double cellSpacing = 4;
    static constexpr double gridHeight = 192;
    static constexpr double swatchSide = 28;
    static constexpr double swatchDiameter = 20;

    static QString noColorTitle();

private:
    void showSymbols();
    QWidget* grid(const QList<QString>& names, QWidget* parent);
    QWidget* buildSymbolsPage();
    QWidget* buildEmojiPage();
    QWidget* buildColorRow();
    QWidget* buildPageSelector();
    void applyEmojiRule(const QString& text);
    void pageShown();
    void refreshMarks();

    PetalIcon m_current;
    PetalIcon m_defaultIcon;
    std::optional<ColorChoice> m_color;
    IconCallback m_onPick;
    std::function<void()> m_openEmojiChooser;
    Tab m_tab = Tab::symbols;

    QLabel* m_heading = nullptr;
    QList<PlainButton*> m_segments;
    QStackedWidget* m_pages = nullptr;
    QLineEdit* m_search = nullptr;
    QWidget* m_results = nullptr;
    QVBoxLayout* m_resultsLayout = nullptr;
    QLabel* m_noResult = nullptr;
    QStringList m_shownSymbols;
    QStringList m_shownTitles;
    QHash<QString, PlainButton*> m_cells;
    QLineEdit* m_emojiField = nullptr;
    PlainButton* m_chooserButton = nullptr;
    PlainButton* m_defaultButton = nullptr;
    QList<PlainButton*> m_swatches;
};

} // namespace quorvane
