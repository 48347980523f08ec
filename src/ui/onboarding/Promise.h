#pragma once

#include <QWidget>

namespace quorvane {

// One line of reassurance: a tinted check, then a bold title over a detail line. One element for
// assistive technologies.
class Promise final : public QWidget
{
    Q_OBJECT
public:
    Promise(const QString& title, const QString& detail, QWidget* parent = nullptr);
};

} // namespace quorvane
