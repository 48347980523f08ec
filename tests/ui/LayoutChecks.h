#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>
#include <functional>

// Layout faults a person sees, found without comparing pixels with a reference: a word cut off, a
// part outside its window or off the screen, two controls on top of each other, a control that
// shows nothing when the keyboard reaches it. The picture tests run them on every view they draw,
// in French and in English, light and dark.
namespace quorvane::test {

namespace layout {

inline QString describe(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3×%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

inline QString nameOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget); label && !label->text().isEmpty())
        return QStringLiteral("« %1 »").arg(label->text().left(60));
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget);
        button && !button->text().isEmpty())
        return QStringLiteral("button « %1 »").arg(button->text());
    if (!widget->accessibleName().isEmpty())
        return QStringLiteral("%1 « %2 »")
            .arg(QLatin1String(widget->metaObject()->className()), widget->accessibleName().left(60));
    return QLatin1String(widget->metaObject()->className());
}

// Whether a scroll area between `widget` and `window` clips it on purpose.
inline bool insideScrollArea(const QWidget* widget, const QWidget* window)
{
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(w))
            return true;
    return false;
}

inline QRect rectIn(const QWidget* widget, const QWidget* window)
{
    return QRect(widget->mapTo(window, QPoint()), widget->size());
}

// The part of `widget` its ancestors up to `window` leave visible, in the window's coordinates.
inline QRect visibleRectIn(const QWidget* widget, const QWidget* window)
{
    QRect shown = rectIn(widget, window);
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget())
        shown &= rectIn(w, window);
    return shown & window->rect();
}

inline bool isInteractive(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) ||
           ((widget->focusPolicy() & Qt::TabFocus) && !qobject_cast<const QLabel*>(widget));
}

inline bool isAncestor(const QWidget* ancestor, const QWidget* widget)
{
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

// The width a label's text needs on one line (each of its lines when it has several).
inline double neededWidth(const QLabel* label)
{
    if (Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(label->text());
        return document.idealWidth();
    }
    const QFontMetricsF metrics(label->font());
    double widest = 0;
    for (const QString& line : label->text().split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

} // namespace layout

// What may be left out of the checks, each with the design's reason.
struct LayoutExceptions
{
    // Labels the design cuts with an ellipsis.
    std::function<bool(const QWidget*)> elides = [](const QWidget*) { return false; };
};

// Faults of every visible child of `window` (a shown top-level window, or a view drawn offscreen):
// - a label whose text does not fit (cut on one line, or lines past its bottom when it wraps), or a
//   button narrower than its text needs;
// - a child that reaches outside the window, unless a scroll area clips it; the window not wholly
//   inside the screen's available area (the screen less the desktop's panels) when it is shown;
// - two controls that take clicks or the keyboard overlapping (neither inside the other).
inline QStringList layoutFaults(QWidget* window, const LayoutExceptions& exceptions = {})
{
    using namespace layout;
    QStringList faults;
    if (window->isWindow() && window->isVisible()) {
        // A window larger than the area is a fault of its own: its content scrolls instead.
        if (const QScreen* screen = window->screen();
            screen && !screen->availableGeometry().contains(window->frameGeometry()))
            faults << QStringLiteral("the window %1 is not inside the screen's available area %2")
                          .arg(describe(window->frameGeometry()), describe(screen->availableGeometry()));
    }
    QList<QWidget*> controls;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child->isWindow() || !child->isVisibleTo(window) || child->size().isEmpty())
            continue;
        const bool scrolled = insideScrollArea(child, window);
        const QRect where = rectIn(child, window);
        if (!scrolled && !window->rect().contains(where))
            faults << QStringLiteral("%1 at %2 reaches outside its window %3")
                          .arg(nameOf(child), describe(where), describe(window->rect()));
        if (auto* label = qobject_cast<QLabel*>(child);
            label && !label->text().isEmpty() && !exceptions.elides(label)) {
            const QRect room = label->contentsRect();
            if (label->wordWrap()) {
                const int needed = label->heightForWidth(label->width());
                if (needed > label->height() + 1)
                    faults << QStringLiteral("%1 needs %2 px of height, has %3")
                                  .arg(nameOf(label))
                                  .arg(needed)
                                  .arg(label->height());
            } else if (neededWidth(label) > room.width() + 1) {
                faults << QStringLiteral("%1 needs %2 px of width, has %3")
                              .arg(nameOf(label))
                              .arg(std::ceil(neededWidth(label)))
                              .arg(room.width());
            }
        }
        if (auto* button = qobject_cast<QAbstractButton*>(child);
            button && !button->text().isEmpty() && !exceptions.elides(button) &&
            button->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored &&
            button->width() + 1 < button->sizeHint().width())
            faults << QStringLiteral("%1 is %2 px wide, its text needs %3")
                          .arg(nameOf(button))
                          .arg(button->width())
                          .arg(button->sizeHint().width());
        if (isInteractive(child))
            controls << child;
    }
    for (qsizetype i = 0; i < controls.size(); ++i) {
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            const QWidget* a = controls.at(i);
            const QWidget* b = controls.at(j);
            if (isAncestor(a, b) || isAncestor(b, a))
                continue;
            const QRect both = visibleRectIn(a, window) & visibleRectIn(b, window);
            if (!both.isEmpty())
                faults << QStringLiteral("%1 %2 and %3 %4 overlap")
                              .arg(nameOf(a), describe(rectIn(a, window)), nameOf(b),
                                   describe(rectIn(b, window)));
        }
    }
    return faults;
}

// Controls of a shown window that the keyboard reaches but that draw nothing to say so: each is
// given the focus as Tab would, and the window's drawing around it must change.
// `marked`: controls whose own drawing already marks them the way the ring would (a recorder
// listening has its accent border).
inline QStringList focusRingFaults(
    QWidget* window, const std::function<bool(const QWidget*)>& marked = [](const QWidget*) { return false; })
{
    using namespace layout;
    QStringList faults;
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return {QStringLiteral("the window could not be made active")};
    // What a Tab press marks: the keyboard moves the focus in this window.
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    const auto picture = [window](const QRect& area) {
        QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        window->render(&painter, QPoint(), QRegion(area),
                       QWidget::DrawWindowBackground | QWidget::DrawChildren);
        return image;
    };
    for (QWidget* control : window->findChildren<QWidget*>()) {
        // A title that takes the focus so that it is read first acts on nothing: no ring.
        if (control->isWindow() || !control->isVisibleTo(window) || !control->isEnabled() ||
            !(control->focusPolicy() & Qt::TabFocus) || control->size().isEmpty() ||
            qobject_cast<QLabel*>(control) || marked(control))
            continue;
        // Given the focus once first, so that a scroll area that follows it brings it into view.
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        if (!control->hasFocus())
            continue; // a focus proxy took it: that one is checked on its own
        control->clearFocus();
        QApplication::processEvents();
        const QRect shown = visibleRectIn(control, window);
        if (shown.isEmpty())
            continue; // scrolled out of sight
        const QRect area = shown.adjusted(-3, -3, 3, 3) & window->rect();
        const QImage without = picture(area);
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        if (picture(area) == without)
            faults << QStringLiteral("%1 shows nothing when it has the keyboard focus").arg(nameOf(control));
    }
    return faults;
}

} // namespace quorvane::test
