#pragma once

#include "ProbeInterface.h"

#include <QObject>

class ProbePlugin : public QObject, public ProbeInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PROBE_IID)
    Q_INTERFACES(ProbeInterface)

public:
    QString greeting() const override { return QStringLiteral("bonjour"); }
};
