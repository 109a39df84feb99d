// Draws the toolbar and window icons of Orvanta into resources/images.
// The PNGs are kept in the tree; run this only to change the artwork:
//   g++ -std=c++17 -fPIC make_icons.cpp $(pkg-config --cflags --libs Qt5Gui) -o make_icons
//   QT_QPA_PLATFORM=offscreen ./make_icons ../images
//   convert ../images/app16.png ../images/app32.png ../images/app48.png ../images/app3.ico
// Every icon is drawn on a 32-unit grid and scaled, so the 16 px and 32 px files match.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <functional>

namespace {

using Painter = std::function<void(QPainter &)>;

// Round caps and joins extend half the pen width past each end point, so a 2-unit stroke ending at
// 28 reaches 29. Allow for that when placing lines near the grid's edge.
QPen pen(const QColor &c, qreal w)
{
    QPen p(c, w);
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
    return p;
}

void start(QPainter &p)
{
    p.setPen(pen(QColor("#1e7a2e"), 2));
    p.setBrush(QColor("#35b04a"));
    // The ellipse spans 2 to 30 and its outline adds 1 unit outside, so the ink ends at 1 and 31,
    // inside the 32-unit grid. The other round icons use the same rectangle.
    p.drawEllipse(QRectF(2, 2, 28, 28));
    QPainterPath tri;
    // The corners average to (16, 16), for example (12 + 24 + 12) / 3 = 16, which puts the
    // triangle's centre of mass on the disc's centre.
    tri.moveTo(12, 8.5);
    tri.lineTo(24, 16);
    tri.lineTo(12, 23.5);
    tri.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(tri);
}

void pause(QPainter &p)
{
    p.setPen(pen(QColor("#8a5a00"), 2));
    p.setBrush(QColor("#f0a020"));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The bars cover 10 to 14.5 and 17.5 to 22, so they mirror each other about x = 16 with a gap
    // of 3 units.
    p.drawRect(QRectF(10, 9, 4.5, 14));
    p.drawRect(QRectF(17.5, 9, 4.5, 14));
}

void options(QPainter &p)
{
    const QColor body("#4a5a6a");
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    // The origin moves to the icon's centre because rotate() turns about the origin. Everything
    // below is therefore in centred coordinates.
    p.translate(16, 16);
    for (int i = 0; i < 8; ++i) {
        // Rotations accumulate in the painter, so each tooth starts from the saved state. Without
        // it the third tooth would stand at 0 + 45 + 90 = 135 degrees instead of 90.
        p.save();
        p.rotate(i * 45.0);
        p.drawRoundedRect(QRectF(-3.2, -15, 6.4, 8), 1.2, 1.2);
        p.restore();
    }
    // Drawn after the teeth: they start 7 units from the centre and this disc reaches 10.5, so it
    // hides their inner ends and leaves about 4.5 units showing.
    p.drawEllipse(QPointF(0, 0), 10.5, 10.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0, 0), 4.5, 4.5);
}

void clearIcon(QPainter &p)
{
    // A waste bin: lid, handle and a tapered body with ribs.
    const QColor edge("#7a1f1f");
    p.setPen(pen(edge, 2));
    p.setBrush(QColor("#d9443a"));
    QPainterPath body;
    body.moveTo(7, 10);
    body.lineTo(25, 10);
    body.lineTo(23, 29);
    body.lineTo(9, 29);
    body.closeSubpath();
    p.drawPath(body);
    // The lid comes after the body, so its outline covers the body's top edge at y = 10.
    p.drawRoundedRect(QRectF(4, 6, 24, 4), 1, 1);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(13, 5.5), QPointF(19, 5.5));
    p.setPen(pen(Qt::white, 2));
    p.drawLine(QPointF(13, 14), QPointF(13.5, 25));
    p.drawLine(QPointF(19, 14), QPointF(18.5, 25));
}

void exportIcon(QPainter &p)
{
    // A sheet with table rows and an arrow leaving it to the right.
    p.setPen(pen(QColor("#3a4a5a"), 2));
    p.setBrush(Qt::white);
    QPainterPath sheet;
    sheet.moveTo(4, 2);
    sheet.lineTo(17, 2);
    sheet.lineTo(23, 8);
    sheet.lineTo(23, 30);
    sheet.lineTo(4, 30);
    sheet.closeSubpath();
    p.drawPath(sheet);
    p.setPen(pen(QColor("#5a8ac0"), 2));
    // Gives three rows, at y = 12, 18 and 24.
    for (int y = 12; y <= 24; y += 6)
        p.drawLine(QPointF(8, y), QPointF(15, y));
    // The arrow is drawn last because it has to cover the middle rows and the sheet's right edge
    // at x = 23. With a 3.2 pen its tip at 28.5 reaches about 30.1, still on the grid.
    p.setPen(pen(QColor("#1e7a2e"), 3.2));
    p.drawLine(QPointF(14, 20), QPointF(28, 20));
    p.drawLine(QPointF(23, 15), QPointF(28.5, 20));
    p.drawLine(QPointF(23, 25), QPointF(28.5, 20));
}

void closeIcon(QPainter &p)
{
    p.setPen(pen(QColor("#7a1f1f"), 2));
    p.setBrush(QColor("#d9443a"));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(pen(Qt::white, 3.6));
    p.drawLine(QPointF(11, 11), QPointF(21, 21));
    p.drawLine(QPointF(21, 11), QPointF(11, 21));
}

void save(QPainter &p)
{
    // A floppy disk: body, shutter and label.
    p.setPen(pen(QColor("#1f3a5a"), 2));
    p.setBrush(QColor("#3a6ea5"));
    QPainterPath disk;
    disk.moveTo(3, 3);
    disk.lineTo(25, 3);
    disk.lineTo(29, 7);
    disk.lineTo(29, 29);
    disk.lineTo(3, 29);
    disk.closeSubpath();
    p.drawPath(disk);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#d8e2ee"));
    p.drawRect(QRectF(9, 4, 13, 8));
    p.setBrush(QColor("#1f3a5a"));
    // The dark slot lies within the shutter's 9 to 22 by 4 to 12, so it must be painted after it.
    p.drawRect(QRectF(17, 5.5, 3, 5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(7, 17, 18, 10));
}

void help(QPainter &p)
{
    p.setPen(pen(QColor("#1f3a7a"), 2));
    p.setBrush(QColor("#3a7ad9"));
    p.drawEllipse(QRectF(2, 2, 28, 28));
    p.setPen(pen(Qt::white, 3.4));
    // The hook is an open path, and drawPath() would fill the area between its ends if a brush
    // were set.
    p.setBrush(Qt::NoBrush);
    QPainterPath q;
    q.moveTo(11.5, 12.5);
    q.cubicTo(11.5, 6.5, 21, 6.5, 21, 12);
    q.cubicTo(21, 16, 16, 16, 16, 19.5);
    p.drawPath(q);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The hook ends at 19.5 plus a 1.7 cap, and the dot begins at 24.5 - 2.2 = 22.3. The gap is
    // about 1.1 units, roughly half a pixel at 16 px.
    p.drawEllipse(QPointF(16, 24.5), 2.2, 2.2);
}

void app(QPainter &p)
{
    // The tester's face: a dark case with a yellow omega and a lightning bolt.
    p.setPen(pen(QColor("#202830"), 2));
    p.setBrush(QColor("#2f3d4c"));
    p.drawRoundedRect(QRectF(2, 2, 28, 28), 5, 5);
    p.setPen(pen(QColor("#ffd23a"), 3));
    p.setBrush(Qt::NoBrush);
    QPainterPath omega;
    omega.moveTo(7, 24);
    omega.lineTo(11.5, 24);
    omega.cubicTo(6, 20, 6, 8, 16, 8);
    omega.cubicTo(26, 8, 26, 20, 20.5, 24);
    omega.lineTo(25, 24);
    p.drawPath(omega);
    QPainterPath bolt;
    bolt.moveTo(17.5, 10.5);
    bolt.lineTo(13.5, 17.5);
    bolt.lineTo(16.5, 17.5);
    bolt.lineTo(14.5, 23);
    bolt.lineTo(19.5, 15.5);
    bolt.lineTo(16.5, 15.5);
    bolt.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#ffd23a"));
    p.drawPath(bolt);
}

// Paints one square PNG and returns false when it cannot be written, for instance because the
// folder does not exist.
bool render(const QString &path, int size, const Painter &draw)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the background has to be cleared before anything is
    // blended onto it.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The divisor is a floating-point number on purpose: 16 / 32 in integers would be 0 and
    // collapse the drawing. A size of 48 gives a scale of 1.5.
    p.scale(size / 32.0, size / 32.0);
    draw(p);
    p.end();
    return img.save(path);
}

} // namespace

// The store's kept sessions: a stack of discs.
void sessions(QPainter &p)
{
    const QColor edge("#1f4e8c");
    p.setPen(pen(edge, 1.6));
    // Runs from the lowest disc to the highest (top = 20, 13, 6), so each disc overlaps the one
    // beneath it. The stack fills y = 2 to 30.
    for (int i = 2; i >= 0; --i) {
        const qreal top = 6 + i * 7;
        QPainterPath body;
        body.moveTo(5, top);
        body.lineTo(5, top + 6);
        // The arc starts at the left end (5, top + 6), where the line before it stopped, and
        // sweeps counter-clockwise through the bottom to (27, top + 6).
        body.arcTo(QRectF(5, top + 2, 22, 8), 180, 180);
        body.lineTo(27, top);
        body.closeSubpath();
        p.setBrush(QColor("#5b9bd5"));
        p.drawPath(body);
        p.setBrush(QColor("#a9cbee"));
        p.drawEllipse(QRectF(5, top - 4, 22, 8));
    }
}

int main(int argc, char *argv[])
{
    QGuiApplication app_(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    const QList<QPair<QString, Painter>> toolbar = {
        {"start", start}, {"pause", pause}, {"options", options}, {"delete", clearIcon},
        {"export", exportIcon}, {"close", closeIcon}, {"save", save}, {"help", help},
        {"sessions", sessions},
    };
    bool ok = true;
    for (const auto &icon : toolbar) {
        // The &= does not short-circuit, so the remaining icons are still drawn after a failure
        // and only the exit code reports it.
        ok &= render(out.filePath(icon.first + ".png"), 16, icon.second);
        ok &= render(out.filePath(icon.first + "@2x.png"), 32, icon.second);
    }
    for (int size : {16, 32, 48, 256})
        ok &= render(out.filePath(QString("app%1.png").arg(size)), size, app);
    return ok ? 0 : 1;
}
