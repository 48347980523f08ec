#pragma once

#include "core/Path.h"
#include "ui/commandbar/CommandAnswer.h"
#include "ui/commandbar/CommandRow.h"
#include "ui/foundation/ActGroup.h"
#include "ui/foundation/FoundFiles.h"
#include "ui/foundation/PetalAction.h"

#include <QFuture>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <variant>

template <typename T>
class QFutureWatcher;

namespace quorvane {

class CommandMatcher;

// The state behind the command bar: the typed text, what the matcher makes of it (turned into
// action rows), the files that the shell's search found for the same text, and the one choice that
// the arrow keys move and Return launches. At most one of `selected`, `selectedGroup`,
// `isShowAllSelected` and `selectedFile` is set at a time.
//
// The model touches no file, panel or window: everything that leaves the bar is one of the request
// signals below, which the shell connects right after creating the model. Signals emitted while the
// constructor runs reach nobody. Operations whose condition does not hold do nothing. Main thread;
// only the matcher's recognition with the embedding model runs elsewhere.
class CommandBarModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool isAnalysing READ isAnalysing NOTIFY analysingChanged)
    Q_PROPERTY(bool isShowAllSelected READ isShowAllSelected NOTIFY showAllSelectedChanged)

public:
    // For each action that cannot run now, the sentence that says why.
    using Reasons = QMap<PetalAction, QString>;

    // `order`: the actions the bar may recognise, in order of preference (the rosette's built-in
    // actions in petal order first, then the others, which the shell gives a reason as they cannot
    // run); `text`: empty, or what opened the bar.
    // Recognises a non-empty text at once and starts embedding the matcher's example phrases.
    CommandBarModel(std::shared_ptr<CommandMatcher> matcher, QList<PetalAction> order, const QString& text,
                    QObject* parent = nullptr);
    ~CommandBarModel() override;

    const QString& text() const { return m_text; }
    // A different text (canonically) drops what was chosen among the found files, is recognised and
    // asks for a search; the same text does nothing.
    void setText(const QString& text);

    const CommandAnswer& answer() const { return m_answer; }
    const Reasons& unavailable() const { return m_unavailable; }
    const std::optional<PetalAction>& selected() const { return m_selected; }
    const std::optional<FoundFiles>& found() const { return m_found; }
    const std::optional<ActGroup>& selectedGroup() const { return m_selectedGroup; }
    bool isShowAllSelected() const { return m_showAllSelected; }
    const std::optional<Path>& selectedFile() const { return m_selectedFile; }
    // The embedding model is deciding what the text asks for.
    bool isAnalysing() const { return m_analysing; }
    const QList<PetalAction>& order() const { return m_order; }
    const std::optional<QString>& lastAnnouncement() const { return m_lastAnnouncement; }

    // Derived from the state at each call.
    QList<CommandRow> rows() const;
    QString listTitle() const;
    std::optional<QString> notUnderstoodMessage() const;
    // With no row to show, the reason of the first action of the order that cannot run.
    std::optional<QString> emptyMessage() const;
    QList<ActGroup> actGroups() const;
    QList<Path> files(ActGroup group) const;
    bool actsDirectly(ActGroup group) const;
    bool hasFoundFiles() const;
    bool canShowAll() const;
    bool canSave() const;

    // Choosing (the view's hover and clicks, and the model itself).
    void selectAction(std::optional<PetalAction> action);
    void selectGroup(ActGroup group);
    void selectShowAll();
    void selectFile(const Path& file);
    // A row under the pointer: chosen only when enabled.
    void selectRow(PetalAction action);
    // A group row under the pointer; none stands for the first group.
    void selectActGroup(std::optional<ActGroup> group);
    void selectDefault();
    // Down (+1) and Up (-1) through the enabled rows, the act groups, the show-all line and the
    // files, wrapping at both ends.
    void move(int offset);

    // Return: reveals the chosen file, acts on the chosen group, shows all results or launches the
    // chosen action.
    void launch();
    void launchAction(PetalAction action);
    // None stands for the chosen group, else the first.
    void act(std::optional<ActGroup> group);
    void reveal(const Path& file);
    // Ctrl+Return.
    void showAllResults();
    // Ctrl+S.
    void save();

    // A search result for a text (none: the search found nothing to show). A result for another
    // text is ignored; the same files in another order replace the list silently.
    void showFound(const std::optional<FoundFiles>& found);
    void setUnavailable(const Reasons& reasons);
    // The shell closes the bar: a running recognition ends unheard.
    void cancelRecognition();
    // The view's text field has just taken the keyboard focus.
    void noteFieldFocused();

signals:
    void textChanged(const QString& text);
    void answerChanged();
    void unavailableChanged();
    void selectedChanged();
    void foundChanged();
    void selectedGroupChanged();
    void showAllSelectedChanged();
    void selectedFileChanged();
    void analysingChanged(bool analysing);

    // Run this action's petal.
    void launchRequested(quorvane::PetalAction action);
    // Search files for this text.
    void searchRequested(const QString& text);
    // Make these files the rosette's selection at once.
    void actRequested(const QList<quorvane::Path>& files);
    // Open the search results window on these files, filtered to the group.
    void showResultsRequested(const quorvane::FoundFiles& found, quorvane::ActGroup group);
    // Save the typed phrase as a custom action.
    void saveRequested(const QString& text);
    // Show this file in the file manager.
    void revealRequested(const quorvane::Path& file);
    // The rows, messages or found files may have changed the list's height.
    void layoutMayHaveChanged();
    // Speak this sentence to assistive technologies.
    void announcementRequested(const QString& sentence);
    // The text field has just taken the focus.
    void fieldFocused();

private:
    using Choice = std::variant<PetalAction, ActGroup, Path, std::monostate>; // monostate: show all

    void recognize();
    void apply(const CommandAnswer& answer);
    void announce();
    void setAnalysing(bool analysing);
    void setChoice(std::optional<PetalAction> action, std::optional<ActGroup> group, bool showAll,
                   std::optional<Path> file);
    void select(const Choice& choice);
    std::optional<Choice> currentChoice() const;
    bool hasEnabledRow(PetalAction action) const;
    bool foundIsCurrent() const;
    qsizetype foundCount() const;

    const std::shared_ptr<CommandMatcher> m_matcher;
    const QList<PetalAction> m_order;
    QString m_text;
    CommandAnswer m_answer;
    Reasons m_unavailable;
    std::optional<PetalAction> m_selected;
    std::optional<FoundFiles> m_found;
    std::optional<ActGroup> m_selectedGroup;
    bool m_showAllSelected = false;
    std::optional<Path> m_selectedFile;
    bool m_analysing = false;
    std::optional<QFuture<CommandAnswer>> m_recognition;
    QPointer<QFutureWatcher<CommandAnswer>> m_recognitionWatcher;
    std::optional<QString> m_lastAnnouncement;
};

} // namespace quorvane
