/*
 * Sets a title and a description in a stretching column, with an optional control beside them. The
 * constructor creates the description label empty and leaves its words, colour and error flag to
 * setDescription, the path a later change takes too, so the three stay in step.
 */
#include "ui/mainwindow/SettingRow.h"

#include "ui/foundation/TokenPalette.h"
#include "ui/foundation/Tokens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvane {

SettingRow::SettingRow(const QString& title, const QString& description, bool isError, QWidget* control,
                       QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
    , m_description(new QLabel(this))
    , m_control(control)
{
    m_title->setFont(Tokens::font(13));
    TokenPalette::set(m_title, QPalette::WindowText, Tokens::textPrimary);
    m_description->setFont(Tokens::font(11));
    m_description->setWordWrap(true);
    // Left to itself, the label would guess the format and could render a description that
    // contains tags as rich text.
    m_description->setTextFormat(Qt::PlainText);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    row->addLayout(texts, 1);
    // Without a control nothing joins the texts in the layout, which then take the whole width
    // between the margins.
    if (control) {
        control->setParent(this);
        row->addWidget(control, 0, Qt::AlignVCenter);
    }
    setDescription(description, isError);
}

QString SettingRow::title() const
{
    return m_title->text();
}

QString SettingRow::description() const
{
    return m_description->text();
}

void SettingRow::setDescription(const QString& description, bool isError)
{
    m_isError = isError;
    m_description->setText(description);
    TokenPalette::set(m_description, QPalette::WindowText,
                      isError ? Tokens::textDanger : Tokens::textSecondary);
}

} // namespace quorvane
