#pragma once

#include "platform/ProjectVersion.h"

#include <QString>
#include <QtPlugin>

// What the test's plug-ins offer, and a second interface they do not.
class ProbeInterface
{
public:
    virtual ~ProbeInterface() = default;
    virtual QString greeting() const = 0;
};

class AbsentInterface
{
public:
    virtual ~AbsentInterface() = default;
};

// Named with this program's version, as the program's own interfaces are, but where a plug-in is
// built for another (PROBE_VERSION).
#ifndef PROBE_VERSION
#define PROBE_VERSION QUORVANE_VERSION
#endif
#define PROBE_IID "org.quorvane.test.Probe/" PROBE_VERSION

Q_DECLARE_INTERFACE(ProbeInterface, PROBE_IID)
Q_DECLARE_INTERFACE(AbsentInterface, "org.quorvane.test.Absent/" QUORVANE_VERSION)
