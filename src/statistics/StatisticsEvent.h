#pragma once

#include "statistics/MeasuredAction.h"
#include "statistics/MeasuredModel.h"
#include "statistics/MeasuredOnboardingStep.h"
#include "statistics/MeasuredPetal.h"
#include "statistics/RosaceSource.h"
#include "statistics/StatisticsErrorCode.h"

#include <QMap>
#include <QString>
#include <variant>

namespace quorvane {

// One usage event, and the named signal with text parameters it becomes.
struct StatisticsEvent
{
    struct PlanValidated
    {
        MeasuredAction action;
        qint64 items = 0;
        qint64 failures = 0;
        bool stopped = false;
        friend bool operator==(const PlanValidated&, const PlanValidated&) = default;
    };
    struct PreviewClosed
    {
        MeasuredAction action;
        friend bool operator==(const PreviewClosed&, const PreviewClosed&) = default;
    };
    struct RosaceOpened
    {
        RosaceSource source;
        friend bool operator==(const RosaceOpened&, const RosaceOpened&) = default;
    };
    struct PetalChosen
    {
        MeasuredPetal petal;
        friend bool operator==(const PetalChosen&, const PetalChosen&) = default;
    };
    struct OnboardingStepViewed
    {
        MeasuredOnboardingStep step;
        friend bool operator==(const OnboardingStepViewed&, const OnboardingStepViewed&) = default;
    };
    struct ModelDownloaded
    {
        MeasuredModel model;
        bool succeeded = false;
        friend bool operator==(const ModelDownloaded&, const ModelDownloaded&) = default;
    };
    struct Error
    {
        StatisticsErrorCode code;
        friend bool operator==(const Error&, const Error&) = default;
    };
    // The events without a payload.
    enum class Plain
    {
        planUndone,
        writeBarOpened,
        searchOpened,
        onboardingCompleted
    };

    std::variant<PlanValidated, PreviewClosed, RosaceOpened, PetalChosen, OnboardingStepViewed,
                 ModelDownloaded, Error, Plain>
        value;

    // Only `Error` is an error report; every other event is usage.
    bool isErrorReport() const { return std::holds_alternative<Error>(value); }

    struct Signal
    {
        QString name;
        QMap<QString, QString> parameters;
        friend bool operator==(const Signal&, const Signal&) = default;
    };
    Signal signal() const;

    friend bool operator==(const StatisticsEvent&, const StatisticsEvent&) = default;
};

} // namespace quorvane
