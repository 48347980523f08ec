/*
 * Turns a symbol name into recoloured SVG text, a drawing on a painter or a pixmap. The name
 * selects a row of a static table, the row's file is read from the compiled-in resources, and
 * colour and stroke width are then patched in by text replacement. A pixmap is made by painting,
 * and painting starts from the patched text. Three caches sit on that path: raw file text shared
 * under a mutex, parsed renderers held per thread, and finished pixmaps in QPixmapCache.
 */
#include "ui/foundation/Symbols.h"

#include <QCache>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

// Stays outside the namespace because Q_INIT_RESOURCE declares the resource's initialiser where it
// is used, and inside a namespace that declaration would refer to a function that does not exist.
static void initSymbolResources()
{
    Q_INIT_RESOURCE(symbols);
}

namespace quorvane {

namespace {

// Pairs a name with the file stem placed between ":/symbols/" and ".svg". Two names may share a
// file: "folder" and "folder.fill" differ only in the flag.
struct Row
{
    const char* name;
    const char* file;
    bool filled = false; // drawn filled as well as stroked
};

// From the names the interface uses to the drawings of the bundled set.
const Row kRows[] = {
    {"folder", "folder"},
    {"folder.badge.plus", "folder-plus"},
    {"tray", "inbox"},
    {"tray.full", "file-stack"},
    {"tray.and.arrow.down", "archive-arrow-down"},
    {"archivebox", "archive"},
    {"doc", "file"},
    {"doc.text", "file-text"},
    {"doc.richtext", "file-type"},
    {"doc.on.doc", "files"},
    {"square.grid.2x2", "layout-grid"},
    {"square.3.layers.3d", "layers"},
    {"square.on.square", "copy"},
    {"calendar", "calendar"},
    {"clock", "clock"},
    {"paperclip", "paperclip"},
    {"link", "link"},
    {"tag", "tag"},
    {"bookmark", "bookmark"},
    {"magnifyingglass", "search"},
    {"trash", "trash-2"},
    {"scissors", "scissors"},
    {"pencil", "pencil"},
    {"signature", "signature"},
    {"checkmark.circle", "circle-check"},
    {"checklist", "list-checks"},
    {"number", "hash"},
    {"briefcase", "briefcase"},
    {"building.2", "building-2"},
    {"chart.bar", "chart-column"},
    {"chart.pie", "chart-pie"},
    {"creditcard", "credit-card"},
    {"banknote", "banknote"},
    {"eurosign.circle", "circle-euro"},
    {"cart", "shopping-cart"},
    {"bag", "shopping-bag"},
    {"percent", "percent"},
    {"envelope", "mail"},
    {"paperplane", "send"},
    {"phone", "phone"},
    {"person", "user"},
    {"person.2", "users"},
    {"graduationcap", "graduation-cap"},
    {"book", "book"},
    {"books.vertical", "library"},
    {"newspaper", "newspaper"},
    {"lightbulb", "lightbulb"},
    {"photo", "image"},
    {"photo.on.rectangle", "images"},
    {"camera", "camera"},
    {"video", "video"},
    {"film", "film"},
    {"music.note", "music"},
    {"mic", "mic"},
    {"headphones", "headphones"},
    {"play.rectangle", "square-play"},
    {"waveform", "audio-lines"},
    {"paintpalette", "palette"},
    {"paintbrush", "paintbrush"},
    {"pencil.and.ruler", "pencil-ruler"},
    {"scribble", "spline"},
    {"display", "monitor"},
    {"desktopcomputer", "monitor-speaker"},
    {"laptopcomputer", "laptop"},
    {"iphone", "smartphone"},
    {"gamecontroller", "gamepad-2"},
    {"house", "house"},
    {"car", "car"},
    {"airplane", "plane"},
    {"bicycle", "bike"},
    {"tram", "tram-front"},
    {"map", "map"},
    {"mappin", "map-pin"},
    {"globe.europe.africa", "earth"},
    {"beach.umbrella", "umbrella"},
    {"suitcase", "luggage"},
    {"heart", "heart"},
    {"cross.case", "briefcase-medical"},
    {"pills", "pill"},
    {"leaf", "leaf"},
    {"pawprint", "paw-print"},
    {"gift", "gift"},
    {"fork.knife", "utensils"},
    {"cup.and.saucer", "coffee"},
    {"sun.max", "sun"},
    {"moon", "moon"},
    {"star", "star"},
    {"flag", "flag"},
    {"bell", "bell"},
    {"shippingbox", "package"},
    {"externaldrive", "hard-drive"},
    {"cloud", "cloud"},
    {"icloud", "cloud-check"},
    {"lock", "lock"},
    {"key", "key-round"},
    {"hammer", "hammer"},
    {"wrench.and.screwdriver", "wrench"},
    {"square.and.arrow.down", "download"},
    {"square.and.arrow.up", "share"},
    {"arrow.triangle.2.circlepath", "refresh-cw"},
    {"arrow.up.arrow.down", "arrow-up-down"},
    {"xmark.bin", "archive-x"},
    {"textformat", "type"},
    {"checkmark", "check"},
    {"minus", "minus"},
    {"plus", "plus"},
    {"info.circle", "info"},
    {"exclamationmark.triangle", "triangle-alert"},
    {"chevron.right", "chevron-right"},
    {"chevron.down", "chevron-down"},
    {"chevron.up.chevron.down", "chevrons-up-down"},
    {"arrow.uturn.backward", "undo-2"},
    {"arrow.right", "arrow-right"},
    {"arrow.left", "arrow-left"},
    {"arrow.down", "arrow-down"},
    {"stop.circle", "circle-stop"},
    {"line.3.horizontal", "menu"},
    {"folder.fill", "folder", true},
    {"puzzlepiece.extension", "puzzle"},
    {"camera.viewfinder", "scan"},
    {"slider.horizontal.3", "sliders-horizontal"},
};

// Relies on the folder row staying first in kRows; moving another row there changes what unknown
// names are drawn as.
const Row& fallbackRow()
{
    return kRows[0]; // "folder"
}

// Index built on first use. Initialisation of a local static is thread-safe and the table is not
// changed afterwards, so readers take no lock. The stored pointers stay valid because kRows lives
// as long as the program.
const QHash<QString, const Row*>& rowsByName()
{
    static const QHash<QString, const Row*> table = [] {
        QHash<QString, const Row*> rows;
        for (const Row& row : kRows)
            rows.insert(QString::fromLatin1(row.name), &row);
        return rows;
    }();
    return table;
}

const Row& rowFor(const QString& name)
{
    // A missing key yields a null pointer, which selects the fallback.
    const auto* row = rowsByName().value(name);
    return row ? *row : fallbackRow();
}

// Gives the unpatched text by value: the caller's replacements detach its copy, so the cached
// bytes keep their placeholders for the next colour.
QByteArray drawingOf(const Row& row)
{
    static QMutex mutex;
    static QHash<QString, QByteArray> cache;
    // Runs once, before the first file is opened. Resources linked in from a static library may
    // otherwise go unregistered.
    static const bool initialised = (initSymbolResources(), true);
    Q_UNUSED(initialised);
    const QString path = QStringLiteral(":/symbols/%1.svg").arg(QString::fromLatin1(row.file));
    // Held over the file read and until the result is copied, so two threads do not load the same
    // drawing twice and no insert can invalidate the iterator meanwhile.
    QMutexLocker lock(&mutex);
    auto it = cache.find(path);
    if (it == cache.end()) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        it = cache.insert(path, file.readAll());
    }
    return *it;
}

// Stroke thickness in pixels per pixel of drawing, by weight.
double strokeRatio(Symbols::Weight weight)
{
    // On the 24-unit drawings these ratios give strokes of 2.04, 2.28, 2.52 and 2.88 units, from
    // regular to bold.
    switch (weight) {
    case Symbols::Weight::regular:
        return 0.085;
    case Symbols::Weight::medium:
        return 0.095;
    case Symbols::Weight::semibold:
        return 0.105;
    case Symbols::Weight::bold:
        return 0.12;
    }
    return 0.085;
}

// The parsed drawing of an SVG text, kept for the next paint of the same text: parsing is most of
// what drawing a symbol costs, and views that animate draw the same few symbols at every frame. A
// cache a thread, since a renderer belongs to the thread that made it; the least recently used
// drawings go first.
QSvgRenderer& rendererFor(const QByteArray& svg)
{
    // Holds up to 256 renderers, each at the default cost of 1. The key is the whole patched text,
    // so each colour or stroke width of a symbol takes its own entry.
    static thread_local QCache<QByteArray, QSvgRenderer> renderers(256);
    if (QSvgRenderer* renderer = renderers.object(svg))
        return *renderer;
    auto* renderer = new QSvgRenderer(svg);
    // The cache owns the renderer from here and may delete older ones to make room. The returned
    // reference holds until a later insert on this thread evicts it, so use it at once and do not
    // store it.
    renderers.insert(svg, renderer);
    return *renderer;
}

} // namespace

// Asks the index directly, since rowFor would hide an unknown name behind the fallback.
bool Symbols::isMapped(const QString& name)
{
    return rowsByName().contains(name);
}

QStringList Symbols::names()
{
    QStringList list;
    for (const Row& row : kRows)
        list.append(QString::fromLatin1(row.name));
    return list;
}

// The path pattern must stay the same as the one drawingOf reads from.
QString Symbols::resourcePath(const QString& name)
{
    return QStringLiteral(":/symbols/%1.svg").arg(QString::fromLatin1(rowFor(name).file));
}

// Matches exact text, so a drawing must spell currentColor, stroke-width="2" and fill="none" just
// so to be patched. For regular weight at side 16, 2.04 units exceeds 24 / 16 = 1.5 and is kept;
// at side 8, 24 / 8 = 3 wins, which is one pixel. A side of zero or less skips that minimum and
// the division.
QByteArray Symbols::svg(const QString& name, const QColor& color, Weight weight, double side)
{
    const Row& row = rowFor(name);
    QByteArray text = drawingOf(row);
    // The drawings are 24 units wide; strokes never get thinner than one pixel.
    const double units = std::max(24.0 * strokeRatio(weight), side > 0 ? 24.0 / side : 0.0);
    const QByteArray colour = color.name(QColor::HexRgb).toLatin1();
    text.replace("currentColor", colour);
    text.replace("stroke-width=\"2\"", "stroke-width=\"" + QByteArray::number(units, 'f', 3) + "\"");
    // Every fill="none" in the text is replaced, not just the first.
    if (row.filled)
        text.replace("fill=\"none\"", "fill=\"" + colour + "\"");
    return text;
}

void Symbols::paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color,
                    Weight weight)
{
    const double side = std::min(rect.width(), rect.height());
    // An empty or inverted rectangle draws nothing.
    if (side <= 0)
        return;
    QSvgRenderer& renderer = rendererFor(svg(name, color, weight, side));
    // A 30 by 20 rectangle at the origin gives a side of 20 and a square starting at (5, 0).
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // The opacity applies to the drawing as a whole, so that crossing strokes do not darken.
    painter.save();
    // Multiplied, so that an opacity set by the caller still counts: 0.5 with a colour alpha of
    // 0.4 draws at 0.2.
    painter.setOpacity(painter.opacity() * color.alphaF());
    renderer.render(&painter, square);
    painter.restore();
}

QPixmap Symbols::pixmap(const QString& name, double side, const QColor& color, Weight weight,
                        qreal devicePixelRatio)
{
    // Holds every input that changes the pixels. HexArgb keeps the alpha, without which two
    // opacities of one colour would share an image.
    const QString key = QStringLiteral("quorvane-symbol:%1:%2:%3:%4:%5")
                            .arg(name, color.name(QColor::HexArgb))
                            .arg(int(weight))
                            .arg(side)
                            .arg(devicePixelRatio);
    QPixmap image;
    if (QPixmapCache::find(key, &image))
        return image;
    // Rounded up so that a fractional size is not cut off: side 15 at ratio 1.25 is 18.75, hence
    // 19 pixels.
    const int pixels = int(std::ceil(side * devicePixelRatio));
    image = QPixmap(pixels, pixels);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        // The painter works in logical units because the ratio is already set on the image. The
        // enclosing block ends it before the image is shared with the cache.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter, QRectF(0, 0, side, side), name, color, weight);
    }
    QPixmapCache::insert(key, image);
    return image;
}

} // namespace quorvane
