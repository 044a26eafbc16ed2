// Build-time tool: renders the user guide from its Markdown source to an A4 PDF (each top-level
// chapter on a new page, screenshots scaled to the page, page numbers), and the program's SVG icon to
// a square PNG. An image the guide names but that does not exist yet is left out with a note.
//   korvanel-docgen pdf GUIDE.md OUT.pdf TITLE
//   korvanel-docgen png ICON.svg SIZE OUT.png

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>

namespace {
void note(const QString &text)
{
    std::fprintf(stderr, "korvanel-docgen: %s\n", qPrintable(text));
}

// The Markdown text without the images whose files are missing.
QString withExistingImages(QString markdown, const QString &folder)
{
    static const QRegularExpression image(QStringLiteral(R"(!\[[^\]]*\]\(([^)\s]+)\)\n?)"));
    for (qsizetype from = 0;;) {
        const QRegularExpressionMatch m = image.match(markdown, from);
        if (!m.hasMatch())
            return markdown;
        if (QFileInfo::exists(folder + m.captured(1))) {
            from = m.capturedEnd();
        } else {
            note(QStringLiteral("image absente, laissée de côté : %1").arg(m.captured(1)));
            markdown.remove(m.capturedStart(), m.capturedLength());
            from = m.capturedStart();
        }
    }
}

// Every chapter after the first starts a page; images are loaded and at most `width` wide (layout
// units).
void layOut(QTextDocument &doc, qreal width)
{
    QList<std::pair<int, QTextImageFormat>> images;   // position, format
    bool firstChapter = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() == 1) {
            QTextBlockFormat format = block.blockFormat();
            format.setPageBreakPolicy(firstChapter ? QTextFormat::PageBreak_Auto : QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(format);
            firstChapter = false;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!it.fragment().charFormat().isImageFormat())
                continue;
            QTextImageFormat image = it.fragment().charFormat().toImageFormat();
            const QImage picture(doc.baseUrl().resolved(QUrl(image.name())).toLocalFile());
            // Printing works on a copy of the document, which does not look in the guide's folder.
            doc.addResource(QTextDocument::ImageResource, QUrl(image.name()), picture);
            if (picture.width() > width) {
                image.setWidth(width);
                image.setHeight(picture.height() * width / picture.width());
                images.append({it.fragment().position(), image});
            }
        }
    }
    for (const auto &[position, image] : images) {
        QTextCursor cursor(&doc);
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(image);
    }
}

int renderPdf(const QString &source, const QString &out, const QString &title)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        note(QStringLiteral("lecture impossible : %1").arg(source));
        return 1;
    }
    const QString folder = QFileInfo(source).absolutePath() + QStringLiteral("/");
    QTextDocument doc;
    doc.setBaseUrl(QUrl::fromLocalFile(folder));
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    doc.setMarkdown(withExistingImages(QString::fromUtf8(file.readAll()), folder));

    QPdfWriter writer(out);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Korvanel"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // QTextDocument::print lays out at 96 units an inch inside 2 cm margins of its own.
    const qreal pageWidth = writer.width() * 96.0 / writer.logicalDpiX();
    layOut(doc, pageWidth - 2 * 96.0 * 2 / 2.54);
    doc.print(&writer);
    return 0;
}

int renderPng(const QString &svg, int size, const QString &out)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid() || size <= 0) {
        note(QStringLiteral("icône illisible : %1").arg(svg));
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image.save(out) ? 0 : 1;
}
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");   // a build needs no display
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("pdf"))
        return renderPdf(args[2], args[3], args[4]);
    if (args.size() == 5 && args[1] == QLatin1String("png"))
        return renderPng(args[2], args[3].toInt(), args[4]);
    note(QStringLiteral("utilisation : korvanel-docgen pdf GUIDE.md SORTIE.pdf TITRE | png ICONE.svg TAILLE SORTIE.png"));
    return 2;
}
