#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class QHBoxLayout;

namespace quorvane {

class CommandBarModel;
class CommandChoiceLine;
class CommandFileList;
class CommandRowView;

// The command bar as a panel 560 px wide on a glass surface with 16 px corners: the text field on
// top ("Écris ce que tu veux faire…"), then the list (the not-understood message, the list title,
// the empty message, the action rows, then the files found for the text with their act rows, the
// show-all row and the file list), and a footer of key hints. The panel's height follows its
// content: the host refits it to sizeHint() whenever the model says its layout may have changed.
//
// The view keeps no choice of its own: it draws the model and hands every hover, click and double
// click to one model operation. The keys are the host's (CommandBarKeys); the view only shows them.
// The text field takes the keyboard focus when the view is shown, and is the view's only focusable
// control. Dragging the empty parts of the field row and of the footer moves the window.
class CommandBarView final : public QWidget
{
    Q_OBJECT
public:
    explicit CommandBarView(CommandBarModel& model, QWidget* parent = nullptr);

    static constexpr int panelWidth = 560;
    static constexpr double cornerRadius = 16;

    // The parts, for the host and for tests.
    QLineEdit* field() const { return m_field; }
    CommandFileList* fileList() const { return m_fileList; }
    QList<CommandRowView*> actionRows() const { return m_actionRows; }
    // The act rows, then the show-all row when there is one.
    QList<CommandChoiceLine*> choiceLines() const { return m_choiceLines; }
    // The texts of the list section above the rows and of the found files' header, top first.
    QStringList listTexts() const;
    // The footer's hints as "keys label", in order.
    QStringList footerHints() const;
    bool showsSaveButton() const;

    // 560 px wide, as high as the content.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildList();
    void refreshChoice();
    void rebuildFooter();
    void restyleField();
    void retire(QWidget* widget);

    CommandBarModel& m_model;
    QLineEdit* m_field = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QWidget* m_footer = nullptr;
    QHBoxLayout* m_footerLayout = nullptr;
    CommandFileList* m_fileList = nullptr; // kept across rebuilds, so that its scroll position stays
    QList<CommandRowView*> m_actionRows;
    QList<CommandChoiceLine*> m_choiceLines;
    QList<QLabel*> m_listLabels;
    QWidget* m_saveButton = nullptr;
    QList<std::pair<QString, QString>> m_wantedHints; // every hint the state asks for
    QList<std::pair<QString, QString>> m_hints;       // those that fit, shown
};

} // namespace quorvane
