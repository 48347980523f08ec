#pragma once

#include "core/Path.h"
#include "ui/commandbar/CommandBarModel.h"
#include "ui/foundation/PetalAction.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QKeyEvent;

namespace quorvane {

class CommandBarKeys;
class CommandMatcher;
class Coordinator;

// The command bar over the rosette: where and when it opens, the matcher it gets, what each of its
// requests does (launch a petal, search files, act on them, show them all in the search window,
// save the phrase as a petal, reveal one file), its keys, and its two ways of closing: dismissed
// when another panel takes over, closed when the interaction ends.
//
// Main thread.
class CommandBarFlow final : public QObject
{
    Q_OBJECT
public:
    explicit CommandBarFlow(Coordinator& coordinator);
    ~CommandBarFlow() override;

    // The open bar's model; none while the bar is closed.
    CommandBarModel* bar() const { return m_bar; }
    // The matcher kept between openings.
    const std::shared_ptr<CommandMatcher>& commandMatcher() const { return m_matcher; }

    // Opens the bar with its first text over the visible rosette, which it hides; nothing when the
    // rosette is hidden or a bar is open.
    void openBar(const QString& text);
    void closeBar();
    void dismissBar();
    bool barKeyDown(const QKeyEvent& event);
    // The matcher for a new bar: the kept one, unless the embedding model came or went since.
    std::shared_ptr<CommandMatcher> currentMatcher();
    void launchFromBar(PetalAction action);
    void searchFromBar(const QString& text);
    void saveAsPetal(const QString& text);
    void revealFromBar(const Path& file);
    // For each built-in action that cannot act from the rosette now, the sentence that says why:
    // its petal cannot act on the selection, or it is not on the rosette (offTheRosette). The two
    // actions not offered yet are left to the bar.
    CommandBarModel::Reasons unavailableReasons() const;
    // Why an action off the rosette cannot run from the bar.
    static QString offTheRosette();

    // The name of a custom action made from a typed search: its words, the first letter upper-cased.
    static QString petalName(const QStringList& words);

private:
    Coordinator& m_coordinator;
    QPointer<CommandBarModel> m_bar;
    QPointer<CommandBarKeys> m_keys;
    std::shared_ptr<CommandMatcher> m_matcher;
};

} // namespace quorvane
