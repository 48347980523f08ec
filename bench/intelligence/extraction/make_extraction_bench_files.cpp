// Writes the inputs of the extraction benchmarks into a folder:
//   rapport-20-pages.pdf  20 A4 pages of French text with a text layer (written by Qt)
//   page-a4-300dpi.png    one A4 page of French text at 300 pixels per inch (2480 × 3508)
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <QTextStream>

namespace {

QStringList paragraph(int seed)
{
    static const QStringList sentences{
        QStringLiteral("Le comité a examiné le rapport financier de l'exercice écoulé."),
        QStringLiteral("Les dépenses de fonctionnement ont légèrement diminué depuis l'été."),
        QStringLiteral("Une réunion extraordinaire se tiendra à Lyon au début du mois de décembre."),
        QStringLiteral("Les élèves du lycée ont présenté leurs travaux devant un jury attentif."),
        QStringLiteral("La bibliothèque municipale prolonge ses horaires d'ouverture le samedi."),
        QStringLiteral("Chaque participant reçoit une copie du procès-verbal après la séance."),
    };
    QStringList lines;
    for (int i = 0; i < 6; ++i)
        lines.append(sentences[(seed + i) % sentences.size()]);
    return lines;
}

void drawPage(QPainter& painter, const QRectF& area, int pageNumber, double pointSize)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSizeF(pointSize);
    painter.setFont(font);
    const double line = QFontMetricsF(font, painter.device()).lineSpacing() * 1.2;
    double y = area.top() + line;
    painter.drawText(QPointF(area.left(), y), QStringLiteral("Page %1").arg(pageNumber));
    y += line;
    for (int block = 0; y + line < area.bottom(); ++block) {
        for (const QString& sentence : paragraph(pageNumber + block)) {
            y += line;
            if (y >= area.bottom())
                break;
            painter.drawText(QPointF(area.left(), y), sentence);
        }
        y += line;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Text is drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: quorvane-make-extraction-bench-files FOLDER\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);

    QPdfWriter pdf(folder + QStringLiteral("/rapport-20-pages.pdf"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(300);
    pdf.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
    QPainter painter(&pdf);
    for (int page = 1; page <= 20; ++page) {
        if (page > 1)
            pdf.newPage();
        drawPage(painter, QRectF(0, 0, pdf.width(), pdf.height()), page, 11);
    }
    painter.end();

    QImage scan(2480, 3508, QImage::Format_RGB32);
    scan.setDotsPerMeterX(11811); // 300 pixels per inch
    scan.setDotsPerMeterY(11811);
    scan.fill(Qt::white);
    QPainter scanPainter(&scan);
    scanPainter.setRenderHint(QPainter::TextAntialiasing);
    drawPage(scanPainter, QRectF(236, 236, 2480 - 472, 3508 - 472), 1, 11);
    scanPainter.end();
    return scan.save(folder + QStringLiteral("/page-a4-300dpi.png")) ? 0 : 1;
}
