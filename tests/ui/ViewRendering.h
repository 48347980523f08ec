#pragma once

#include "TempTree.h"
#include "ui/foundation/Tokens.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace quorvane::test {

// Where a test writes the pictures it renders for a person to look at.
inline QString outputPath(const QString& name)
{
    return QDir(testOutputFolder()).filePath(name);
}

// A view and its children over the desktop backdrop, at twice its size.
inline QImage render(QWidget* widget)
{
    const qreal ratio = 2;
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Tokens::background.color());
    QPainter painter(&image);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace quorvane::test
