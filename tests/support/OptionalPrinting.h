#pragma once

#include <QtTest>
#include <optional>

// Lets QCOMPARE print optional values: "none", or the value as QTest prints it. Found by
// argument-dependent lookup for optionals of Qt's own types (QString, QDateTime, …); for a type of
// ours, declare the same next to the type in the test.
template <typename T>
char* toString(const std::optional<T>& value)
{
    if (!value)
        return qstrdup("none");
    return QTest::toString(*value);
}
