#pragma once

#include <QString>
#include <QtPlugin>

// What the test's plug-in offers, and a second interface it does not.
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

Q_DECLARE_INTERFACE(ProbeInterface, "org.quorvane.test.Probe/1")
Q_DECLARE_INTERFACE(AbsentInterface, "org.quorvane.test.Absent/1")
