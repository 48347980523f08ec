/*
 * Shows one file at a time: `showFile` keeps the path and asks the loader, whose answer reaches
 * `display`, which sets the content, icon and detail that the paint methods read. Until then the
 * previous content stays on screen, unless the placeholder timer runs out first and puts up a card
 * with the name alone. `m_file` tells which answer is wanted and `m_loading` whether one is still
 * awaited. Painting goes by the content's kind: a card takes the whole window, while the other
 * kinds sit above a footer.
 */
#include "ui/quicklook/QuickLookView.h"

#include "core/Paths.h"
#include "platform/desktop/Appearance.h"
#include "ui/foundation/ListMarks.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace quorvane {

namespace {

// Taken off the bottom of the window for every kind except the card, which draws its own name and
// detail.
constexpr double footerHeight = 56;
constexpr double padding = 16;
constexpr double iconSide = 96;

// The interface's own drawing for a type the desktop theme has no icon for.
QString fallbackSymbol(const QuickLookContent& content)
{
    // Tested first because a folder's generic name, "folder", matches none of the prefixes below
    // and would end as "doc".
    if (content.isFolder)
        return QStringLiteral("folder");
    const QString generic = content.genericIconName;
    if (generic.startsWith(QLatin1String("image")))
        return QStringLiteral("photo");
    if (generic.startsWith(QLatin1String("video")))
        return QStringLiteral("film");
    if (generic.startsWith(QLatin1String("audio")))
        return QStringLiteral("music.note");
    if (generic.startsWith(QLatin1String("package")))
        return QStringLiteral("archivebox");
    if (generic.startsWith(QLatin1String("text")) || generic.startsWith(QLatin1String("x-office")))
        return QStringLiteral("doc.text");
    return QStringLiteral("doc");
}

QIcon themeIcon(const QuickLookContent& content)
{
    // The precise name goes before the generic one. When the theme has neither, the null icon
    // returned makes `paintIcon` use the fallback symbol.
    for (const QString& name : {content.iconName, content.genericIconName}) {
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return {};
}

// `size` scaled to fit `area` keeping its proportions, centred in it; never larger than
// `largest`.
QRectF fitted(QSizeF size, const QRectF& area, double largest)
{
    // The size of a null picture is empty and would lead to a division by zero below.
    if (size.isEmpty())
        return {};
    // The tighter side decides: 960 by 720 in an area of 448 by 272 gives min(0.467, 0.378), so
    // about 363 by 272. With `largest` at 1, a 100 by 100 picture keeps its size.
    const double scale = std::min({area.width() / size.width(), area.height() / size.height(), largest});
    const QSizeF drawn = size * scale;
    return QRectF(area.center().x() - drawn.width() / 2, area.center().y() - drawn.height() / 2,
                  drawn.width(), drawn.height());
}

} // namespace

QuickLookView::QuickLookView(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(fixedSize);
    setFocusPolicy(Qt::NoFocus);
    // With the focus policy above, this leaves the keyboard with the window the user is browsing
    // in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without it, the corners outside the rounded panel would not be see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    m_placeholder.setSingleShot(true);
    m_placeholder.setInterval(placeholderDelay);
    connect(&m_placeholder, &QTimer::timeout, this, [this] {
        // `display` and `clear` both lower this flag, so the placeholder can only replace content
        // while an answer is awaited.
        if (!m_loading)
            return;
        // The default kind is the card. Its icon names are empty, so the "doc" symbol is drawn,
        // and the detail stays blank until the real content comes.
        QuickLookContent card;
        card.path = m_file;
        card.name = lastComponent(m_file);
        m_shown = card;
        m_icon = QIcon();
        m_detail.clear();
        update();
    });
    connect(&m_loader, &QuickLookLoader::loaded, this, [this](const QuickLookContent& content) {
        // An answer for a path other than the current one is ignored.
        if (content.path == m_file)
            display(content);
    });
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

void QuickLookView::showFile(const Path& path)
{
    // Kept before the request is made, because answers are matched against it.
    m_file = path;
    m_loading = true;
    setAccessibleName(tr("Coup d'œil sur %1").arg(lastComponent(path)));
    m_loader.request(path);
    // Starting a running timer sets it back to its full delay, so moving quickly from file to file
    // keeps the last content on screen instead of flashing cards.
    m_placeholder.start();
}

void QuickLookView::clear()
{
    // With the read cancelled and the timer stopped, neither can bring content back into the
    // emptied view.
    m_loader.cancel();
    m_placeholder.stop();
    m_file.clear();
    m_loading = false;
    m_shown.reset();
    m_icon = QIcon();
    m_detail.clear();
    setAccessibleName(QString());
    update();
}

void QuickLookView::display(const QuickLookContent& content)
{
    m_placeholder.stop();
    m_loading = false;
    m_shown = content;
    // The icon and detail are worked out once per content, so that a repaint looks up neither the
    // theme nor the file's date.
    m_icon = themeIcon(content);
    m_detail = detail(content);
    update();
    // Comes after the state is complete, so a listener can read it. The placeholder card does not
    // emit this signal.
    emit contentShown();
}

QString QuickLookView::detail(const QuickLookContent& content)
{
    QStringList parts;
    // The kind is tested rather than the count: a PDF whose page could not be rendered arrives as
    // a card and gets no page wording. A three-page one starts with "Page 1 sur 3".
    if (content.kind == QuickLookContent::Kind::pdfPage) {
        parts.append(content.pageCount == 1 ? tr("1 page")
                                            : tr("Page 1 sur %1").arg(Wording::number(content.pageCount)));
    }
    // A file whose size is unknown just loses this part, and the separators still fall right
    // because the parts are joined at the end.
    if (content.isFolder)
        parts.append(tr("Dossier"));
    else if (content.size)
        parts.append(Wording::byteSize(*content.size));
    const QString date = Wording::modificationDate(content.path, QDateTime::currentDateTime());
    if (!date.isEmpty())
        parts.append(date);
    return parts.join(QStringLiteral(" · "));
}

QString QuickLookView::notice(const QuickLookContent& content)
{
    if (!content.pictureDecoderMissing)
        return {};
    return tr("Le décodeur d'images de Quorvane n'a pas pu démarrer : l'installation de Quorvane est "
              "peut-être incomplète.");
}

void QuickLookView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds(rect());
    ListMarks::panelBackground(painter, bounds, cornerRadius);
    // An empty view still paints its panel, drawn just above.
    if (!m_shown)
        return;
    QPainterPath clip;
    // One pixel inside the panel with a radius smaller by one, so the two curves share their
    // centres and the content leaves the panel's rim uncovered.
    clip.addRoundedRect(bounds.adjusted(1, 1, -1, -1), cornerRadius - 1, cornerRadius - 1);
    painter.setClipPath(clip);

    using Kind = QuickLookContent::Kind;
    if (m_shown->kind == Kind::card) {
        paintCard(painter);
        return;
    }
    const QRectF area(0, 0, bounds.width(), bounds.height() - footerHeight);
    if (m_shown->kind == Kind::text)
        paintText(painter, area);
    else
        paintPicture(painter, area);
    // Unlike QRect, QRectF's `bottom()` is the top plus the height, so the footer starts exactly
    // where the area ends.
    paintFooter(painter, QRectF(0, area.bottom(), bounds.width(), footerHeight));
}

void QuickLookView::paintPicture(QPainter& painter, const QRectF& area) const
{
    const QImage& picture = m_shown->picture;
    const QRectF room = area.adjusted(padding, padding, -padding, -padding);
    using Kind = QuickLookContent::Kind;
    // A photograph is never blown up past its own pixels; a page and a frame fill the room.
    const double largest = m_shown->kind == Kind::image ? 1.0 : 1e9;
    const QRectF target = fitted(QSizeF(picture.size()), room, largest);
    painter.drawImage(target, picture);
    if (m_shown->kind == Kind::pdfPage) {
        painter.setPen(QPen(Tokens::border.color(), 1));
        painter.setBrush(Qt::NoBrush);
        // The 1 px pen is centred on its path, so moving the path half a pixel outwards puts the
        // border around the page and not over its edge.
        painter.drawRect(target.adjusted(-0.5, -0.5, 0.5, 0.5));
    }
    if (m_shown->kind == Kind::video) {
        // A play mark on the frame: a dark disc and a white triangle.
        const double side = 48;
        const QRectF disc(target.center().x() - side / 2, target.center().y() - side / 2, side, side);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 115));
        painter.drawEllipse(disc);
        QPainterPath triangle;
        const QPointF c = disc.center();
        // The triangle reaches further right than left, yet its corners average (-7 - 7 + 12) / 3,
        // about -0.7 px, which makes it look centred in the disc.
        triangle.moveTo(c.x() - 7, c.y() - 11);
        triangle.lineTo(c.x() + 12, c.y());
        triangle.lineTo(c.x() - 7, c.y() + 11);
        triangle.closeSubpath();
        painter.fillPath(triangle, Qt::white);
    }
}

void QuickLookView::paintText(QPainter& painter, const QRectF& area) const
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(Tokens::textPrimary.color());
    const QRectF room = area.adjusted(padding, padding - 4, -padding, 0);
    double y = room.top();
    for (const QString& line : m_shown->text.split(QLatin1Char('\n'))) {
        // Only whole lines are drawn: with 292 px of room and lines of 13 px, 22 fit and the 23rd
        // would end at 299.
        if (y + metrics.height() > room.bottom())
            break;
        const QString shown = metrics.elidedText(line, Qt::ElideRight, room.width());
        // This form of `drawText` takes the baseline, hence the ascent added to the line's top.
        painter.drawText(QPointF(room.left(), y + metrics.ascent()), shown);
        y += metrics.lineSpacing();
    }
}

void QuickLookView::paintFooter(QPainter& painter, const QRectF& area) const
{
    painter.setPen(QPen(Tokens::border.color(), 1));
    // The half pixel centres the pen on one row of pixels; on a whole coordinate, antialiasing
    // would blur it over two.
    painter.drawLine(QPointF(area.left(), area.top() + 0.5), QPointF(area.right(), area.top() + 0.5));
    // Leaves 56 - 20 = 36 px, so 18 px each for the name and the detail.
    const QRectF line = area.adjusted(padding, 10, -padding, -10);
    const double half = line.height() / 2;
    ListMarks::text(painter, QRectF(line.left(), line.top(), line.width(), half), m_shown->name,
                    Tokens::font(13, QFont::DemiBold), Tokens::textPrimary.color());
    ListMarks::text(painter, QRectF(line.left(), line.top() + half, line.width(), half), m_detail,
                    Tokens::font(11), Tokens::textSecondary.color(), Qt::ElideRight);
}

void QuickLookView::paintCard(QPainter& painter) const
{
    const double width = this->width();
    const QRectF icon((width - iconSide) / 2, 84, iconSide, iconSide);
    paintIcon(painter, icon);
    // Name, detail and notice are all placed from the icon's bottom, at 180: the name spans 200 to
    // 224, the detail 226 to 250 and the notice 256 to 290. A change to one height must leave the
    // next its room.
    const QRectF text(padding * 2, icon.bottom() + 20, width - padding * 4, 24);
    ListMarks::text(painter, text, m_shown->name, Tokens::font(15, QFont::DemiBold),
                    Tokens::textPrimary.color(), Qt::ElideMiddle, Qt::AlignHCenter);
    ListMarks::text(painter, text.translated(0, 26), m_detail, Tokens::font(12),
                    Tokens::textSecondary.color(), Qt::ElideRight, Qt::AlignHCenter);
    const QString why = notice(*m_shown);
    // The notice is empty unless the picture decoder was missing, so other cards end with the
    // detail.
    if (!why.isEmpty()) {
        // Two lines at most, below the detail.
        painter.setFont(Tokens::font(11));
        painter.setPen(Tokens::textSecondary.color());
        painter.drawText(QRectF(text.left(), text.top() + 56, text.width(), 34),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, why);
    }
}

void QuickLookView::paintIcon(QPainter& painter, const QRectF& rect) const
{
    if (!m_icon.isNull()) {
        // QIcon paints into whole pixels, so the rectangle is widened to the integer one that
        // contains it.
        m_icon.paint(&painter, rect.toAlignedRect());
        return;
    }
    // The 8 px inset draws the symbol 80 px wide in the 96 px square.
    Symbols::paint(painter, rect.adjusted(8, 8, -8, -8), fallbackSymbol(*m_shown),
                   Tokens::iconSecondary.color(), Symbols::Weight::regular);
}

} // namespace quorvane
