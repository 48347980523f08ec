#pragma once

#include "ui/actions/ActionFormState.h"
#include "ui/foundation/ElidedLabel.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace quorvane {

class CapsuleButton;
class IconPicker;
class PetalBadge;
class PlainButton;

// The sheet in which the user makes a custom action or edits one: which files (a type, words of
// the name and, folded under "Plus de critères", the site of origin, an age and a size), where
// they go, the petal's name and icon. A sentence above the fields says what the petal will do and
// follows every edit. The form never writes the layout: "Créer l'action" (or "Enregistrer", and
// Return while it is enabled) hands the action and its icon to `onSave` and closes the form;
// "Fermer" and Escape close it without saving. Nothing of the form outlives it.
class ActionForm final : public QDialog
{
    Q_OBJECT
public:
    using SaveCallback = std::function<void(const CustomAction&, const std::optional<PetalIcon>&)>;
    // Asks the user for a folder, opening where the current destination is (none: where the
    // desktop chooses); none when the user cancels.
    using FolderChooser = std::function<std::optional<Path>(const std::optional<Path>& current)>;

    // A new action from a draft (or blank), or an edit of `original` with the icon its petal
    // stores. Without `chooseFolder` the desktop's folder dialog asks.
    ActionForm(const std::optional<CustomAction>& original, const std::optional<PetalIcon>& icon,
               const std::optional<ActionDraft>& draft, SaveCallback onSave, FolderChooser chooseFolder = {},
               std::function<void()> openEmojiChooser = {}, QWidget* parent = nullptr);

    const ActionFormState& state() const { return m_state; }

    // The save button's action: nothing without a destination.
    void save();
    // The "Choisir" button's action.
    void chooseFolder();
    // Ends editing in any text field.
    void clearFocus();

    // The parts, for tests.
    QLabel* heading() const { return m_heading; }
    QLabel* summaryLabel() const { return m_summary; }
    QComboBox* typeBox() const { return m_type; }
    QLineEdit* nameWordsField() const { return m_nameWords; }
    PlainButton* moreCriteriaButton() const { return m_more; }
    QWidget* criteriaBox() const { return m_criteria; }
    QLineEdit* originField() const { return m_origin; }
    QLineEdit* daysField() const { return m_days; }
    QLineEdit* megabytesField() const { return m_megabytes; }
    QLabel* destinationLabel() const { return m_destination; }
    QLabel* missingFolderNote() const { return m_missing; }
    CapsuleButton* chooseButton() const { return m_choose; }
    QLineEdit* nameField() const { return m_name; }
    PetalBadge* iconPreview() const { return m_badge; }
    PlainButton* iconButton() const { return m_iconButton; }
    // The icon popover's picker while it is open (none otherwise).
    IconPicker* iconPicker() const;
    CapsuleButton* closeButton() const { return m_close; }
    CapsuleButton* saveButton() const { return m_save; }
    // What scrolls when the screen is too short for the form: everything above the buttons.
    QScrollArea* scrollArea() const { return m_scroll; }

    static constexpr double formWidth = 520;
    static constexpr double padding = 24;
    static constexpr double labelWidth = 136;
    static constexpr double numberWidth = 96;

    static QString invitation();
    static QString folderPrompt();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildWhichFiles();
    QWidget* buildMoreCriteria();
    QWidget* buildDestination();
    QWidget* buildPetal();
    QLineEdit* criterionRow(QWidget* parent, const QString& label, const QString& unit,
                            const QString& placeholder, const QString& hint);
    void showIconPicker();
    void refresh();
    void fitHeight();

    ActionFormState m_state;
    SaveCallback m_onSave;
    FolderChooser m_chooseFolder;
    std::function<void()> m_openEmojiChooser;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_page = nullptr;
    QWidget* m_buttons = nullptr;
    QLabel* m_heading = nullptr;
    QLabel* m_summary = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_nameWords = nullptr;
    PlainButton* m_more = nullptr;
    QWidget* m_criteria = nullptr;
    QLineEdit* m_origin = nullptr;
    QLineEdit* m_days = nullptr;
    QLineEdit* m_megabytes = nullptr;
    ElidedLabel* m_destination = nullptr;
    QLabel* m_missing = nullptr;
    CapsuleButton* m_choose = nullptr;
    QLineEdit* m_name = nullptr;
    PetalBadge* m_badge = nullptr;
    PlainButton* m_iconButton = nullptr;
    QPointer<QWidget> m_iconPopup;
    QPointer<IconPicker> m_picker;
    CapsuleButton* m_close = nullptr;
    CapsuleButton* m_save = nullptr;
};

} // namespace quorvane
