#pragma once

#include "ui/foundation/CheckState.h"

#include <QCoreApplication>
#include <QString>

namespace quorvane {

// The words and sentences that the plan preview's lines and its spoken focus share.
class PreviewSentences
{
    Q_DECLARE_TR_FUNCTIONS(PreviewSentences)
public:
    PreviewSentences() = delete;

    // "coché", "décoché", "coché en partie".
    static QString checkState(CheckState state);
    static QString checked(bool isChecked)
    {
        return checkState(isChecked ? CheckState::checked : CheckState::unchecked);
    }
    // "replié" or "ouvert".
    static QString collapsed(bool isCollapsed);
    // "Ignorés, <n éléments>".
    static QString ignoredSection(qint64 count);
    // "<name>, ignoré : <reason>".
    static QString ignoredFile(const QString& name, const QString& reason);
};

} // namespace quorvane
