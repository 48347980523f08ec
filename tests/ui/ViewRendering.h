#pragma once

#include "TempTree.h"
#include "ui/foundation/Tokens.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

namespace quorvane::test {

// Where a test writes the pictures it renders for a person to look at.
inline QString outputPath(const QString& name)
{
    return QDir(testOutputFolder()).filePath(name);
}

// The family the interface's text is drawn in here. Desktops set their interface font in a family
// with real medium and semibold faces; the machine's fallback family has neither and would draw
// every medium text as regular. Inter comes with the build's packages (fonts-inter).
inline const QString interfaceFamily = QStringLiteral("Inter");

// Sets the application font to the interface family, keeping its size; call it before building
// views. False when the family is not installed.
inline bool useInterfaceFont()
{
    if (!QFontDatabase::hasFamily(interfaceFamily))
        return false;
    QFont font = QApplication::font();
    font.setFamilies({interfaceFamily});
    QApplication::setFont(font);
    return true;
}

// The rows of a test drawn once per appearance: a column "scheme" with a light and a dark row.
inline void addSchemeRows()
{
    QTest::addColumn<platform::ColorScheme>("scheme");
    QTest::newRow("light") << platform::ColorScheme::light;
    QTest::newRow("dark") << platform::ColorScheme::dark;
}

// "light" or "dark", for the names of the pictures.
inline QString schemeName(platform::ColorScheme scheme)
{
    return platform::isDarkScheme(scheme) ? QStringLiteral("dark") : QStringLiteral("light");
}

// A view and its children over the desktop backdrop, at twice its size unless told.
inline QImage render(QWidget* widget, qreal ratio = 2)
{
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Tokens::background.color());
    QPainter painter(&image);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Whether two views of the same size draw the same pixels: a name holding a line break drawn as the
// same name with the mark in its place, for instance.
inline bool drawnAlike(QWidget* a, QWidget* b)
{
    return a->size() == b->size() && render(a) == render(b);
}

} // namespace quorvane::test
