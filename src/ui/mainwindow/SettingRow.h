#pragma once

#include <QWidget>

class QLabel;

namespace quorvane {

// One row of the settings cards: a title over a description that wraps onto as many lines as it
// needs and turns red while it reports an error (the title never does), and the row's control at
// its own size on the right, centred vertically. 16 px in from the sides, 12 px from top and bottom.
// No background: the card around it draws the outline.
class SettingRow final : public QWidget
{
    Q_OBJECT
public:
    // The row takes `control` (which may be none).
    SettingRow(const QString& title, const QString& description, bool isError, QWidget* control,
               QWidget* parent = nullptr);

    QString title() const;
    QString description() const;
    bool isError() const { return m_isError; }
    void setDescription(const QString& description, bool isError);
    QWidget* control() const { return m_control; }

private:
    QLabel* m_title;
    QLabel* m_description;
    QWidget* m_control;
    bool m_isError = false;
};

} // namespace quorvane
