/*
 * Turns the image keys of the feature list ("G<code>", "S<code>", "FNULL") into pictures drawn
 * with QPainter on a 16 x 16 grid, so they can be drawn at any pixel size. parseKey checks a key
 * and turns it into an IconRequest, kindOf maps a type code to one of the drawings, and
 * drawFeatureIcon paints the request: a chosen key gets a tile behind the drawing and a check mark
 * over it. FeatureIconPixmap and FeatureIcon keep every result in process-wide caches keyed by key
 * and size, and these caches are emptied by a post routine while the application still exists.
 */
#include "select/FeatureIcons.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <charconv>
#include <map>
#include <optional>

#include "select/modFeatureTypes.h"

namespace quorbel {

namespace {

// One entry per distinct drawing; several type codes can share one kind.
enum class FeatureKind {
    Undefined,
    Point,
    Plane,
    Line,
    Circle,
    Sphere,
    Cylinder,
    Cone,
    Ellipse,
    Distance,
    Width,
    RoundSlot,
    RectangularSlot
};

// A checked key: `invalid` wins over the other two fields, and `chosen` selects the tile and check
// mark drawn around `kind`.
struct IconRequest {
    bool invalid = false;  // "FNULL"
    bool chosen = false;   // "S" key
    FeatureKind kind = FeatureKind::Undefined;
};

// parseKey never passes a negative code or one above its limit. Codes 0 to 3 and 19 have their own
// kinds; 4 to 18 map in threes, so 13 gives (13 - 4) / 3 = 3, Cone.
FeatureKind kindOf(int code) {
    if (code == 0)
        return FeatureKind::Undefined;
    if (code == 1)
        return FeatureKind::Point;
    if (code == 2)
        return FeatureKind::Plane;
    if (code == 3)
        return FeatureKind::Line;
    if (code == 19)
        return FeatureKind::Distance;
    // The rest come in groups of three codes that share one drawing.
    static const FeatureKind groups[] = {FeatureKind::Circle, FeatureKind::Sphere,
                                         FeatureKind::Cylinder, FeatureKind::Cone,
                                         FeatureKind::Ellipse};
    if (code >= 4 && code <= 18)
        return groups[(code - 4) / 3];
    // Reached only for codes above 19 here: 20 to 22 are Width.
    if (code <= 22)
        return FeatureKind::Width;
    // 23 to 25 are RoundSlot, and every higher code is RectangularSlot.
    if (code <= 25)
        return FeatureKind::RoundSlot;
    return FeatureKind::RectangularSlot;
}

// Returns nullopt for every key that names no image, so callers can cache and hand out a null
// pixmap.
std::optional<IconRequest> parseKey(const std::string& key) {
    if (key == "FNULL")
        return IconRequest{true, false, FeatureKind::Undefined};
    if (key.size() < 2 || (key[0] != 'G' && key[0] != 'S'))
        return std::nullopt;
    int code = -1;
    // from_chars takes an optional minus sign, so "G-3" parses to -3 and is rejected by the sign
    // test below.
    auto [ptr, ec] = std::from_chars(key.data() + 1, key.data() + key.size(), code);
    if (ec != std::errc() || ptr != key.data() + key.size() || code < 0)
        return std::nullopt;
    bool chosen = key[0] == 'S';
    int last = chosen ? LastChosenImageFeatureType : LastListedFeatureType;
    // The round trip rejects spellings with leading zeros: "G05" parses to 5, but to_string(5) is
    // "5", not "05". "S" keys have their own upper limit, LastChosenImageFeatureType.
    if (code > last || std::to_string(code) != key.substr(1))
        return std::nullopt;
    return IconRequest{false, chosen, kindOf(code)};
}

// The blue outline and light fill shared by every feature drawing.
const QColor ink(30, 80, 160);
const QColor fill(150, 185, 235);

// Every drawing works on a 16 x 16 grid; the painter is scaled to the requested size.
void drawKind(QPainter& p, FeatureKind kind) {
    // Every case starts from this pen and no brush. A case that changes the pen or brush leaves it
    // changed, which is harmless because each call paints on a fresh painter.
    QPen pen(ink, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (kind) {
        case FeatureKind::Undefined:
            p.setBrush(fill);
            p.drawRect(QRectF(3, 3, 10, 10));
            break;
        case FeatureKind::Point:
            p.drawLine(QPointF(8, 2), QPointF(8, 14));
            p.drawLine(QPointF(2, 8), QPointF(14, 8));
            p.setBrush(ink);
            p.drawEllipse(QPointF(8, 8), 2.2, 2.2);
            break;
        case FeatureKind::Plane: {
            QPolygonF plane({QPointF(4.5, 4), QPointF(15, 4), QPointF(11.5, 12), QPointF(1, 12)});
            p.setBrush(fill);
            p.drawPolygon(plane);
            break;
        }
        case FeatureKind::Line:
            p.drawLine(QPointF(2, 13), QPointF(14, 3));
            p.setBrush(ink);
            p.drawEllipse(QPointF(2.5, 12.5), 1.3, 1.3);
            p.drawEllipse(QPointF(13.5, 3.5), 1.3, 1.3);
            break;
        case FeatureKind::Circle:
            p.drawEllipse(QPointF(8, 8), 5.8, 5.8);
            p.drawPoint(QPointF(8, 8));
            break;
        case FeatureKind::Sphere: {
            // Lit from the upper left: white at (6, 6), fading to the fill color at radius 7.5.
            QRadialGradient shade(QPointF(6, 6), 7.5);
            shade.setColorAt(0, Qt::white);
            shade.setColorAt(1, fill);
            p.setBrush(shade);
            p.drawEllipse(QPointF(8, 8), 6, 6);
            p.setBrush(Qt::NoBrush);
            // Qt angles are in sixteenths of a degree: start at 180 degrees and sweep 180
            // counterclockwise, which gives the lower half of the ellipse as the sphere's equator.
            p.drawArc(QRectF(2, 6, 12, 4), 180 * 16, 180 * 16);
            break;
        }
        case FeatureKind::Cylinder:
            p.setBrush(fill);
            p.drawRect(QRectF(3.5, 3.5, 9, 9));
            // Without a pen, this fill-colored strip paints over the bottom edge of the outlined
            // rectangle, so the base reads as the arc drawn below and not as a straight line.
            p.setPen(Qt::NoPen);
            p.drawRect(QRectF(4.2, 11, 7.6, 1.6));
            p.setPen(pen);
            p.drawEllipse(QRectF(3.5, 2, 9, 3));
            p.drawArc(QRectF(3.5, 11, 9, 3), 180 * 16, 180 * 16);
            break;
        case FeatureKind::Cone: {
            QPolygonF cone({QPointF(8, 2), QPointF(13, 12.5), QPointF(3, 12.5)});
            p.setBrush(fill);
            p.drawPolygon(cone);
            p.drawArc(QRectF(3, 11, 10, 3), 180 * 16, 180 * 16);
            break;
        }
        case FeatureKind::Ellipse:
            p.drawEllipse(QPointF(8, 8), 6.5, 4);
            p.drawPoint(QPointF(8, 8));
            break;
        case FeatureKind::Distance:
            p.setBrush(ink);
            p.drawEllipse(QPointF(2.5, 8), 1.5, 1.5);
            p.drawEllipse(QPointF(13.5, 8), 1.5, 1.5);
            p.drawLine(QPointF(5, 8), QPointF(11, 8));
            p.drawLine(QPointF(5, 8), QPointF(7, 6));
            p.drawLine(QPointF(5, 8), QPointF(7, 10));
            p.drawLine(QPointF(11, 8), QPointF(9, 6));
            p.drawLine(QPointF(11, 8), QPointF(9, 10));
            break;
        case FeatureKind::Width:
            p.drawLine(QPointF(2, 3), QPointF(14, 3));
            p.drawLine(QPointF(2, 13), QPointF(14, 13));
            p.drawLine(QPointF(8, 5), QPointF(8, 11));
            p.drawLine(QPointF(8, 5), QPointF(6.5, 6.5));
            p.drawLine(QPointF(8, 5), QPointF(9.5, 6.5));
            p.drawLine(QPointF(8, 11), QPointF(6.5, 9.5));
            p.drawLine(QPointF(8, 11), QPointF(9.5, 9.5));
            break;
        case FeatureKind::RoundSlot:
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(1.5, 4.5, 13, 7), 3.5, 3.5);
            p.drawLine(QPointF(4, 8), QPointF(12, 8));
            break;
        case FeatureKind::RectangularSlot:
            p.setBrush(fill);
            p.drawRect(QRectF(1.5, 4.5, 13, 7));
            p.drawLine(QPointF(4, 8), QPointF(12, 8));
            break;
    }
}

// A chosen entry: a highlighted tile behind the feature and a check mark in the corner.
void drawChosenBackground(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 215, 90));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
}

void drawCheckMark(QPainter& p) {
    // The wide white stroke under the narrower green one gives the tick an outline, so it stays
    // readable over whatever drawing lies beneath it.
    p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(9.5, 12);
    tick.lineTo(11.5, 14);
    tick.lineTo(15, 9.5);
    p.drawPath(tick);
    p.setPen(QPen(QColor(20, 130, 40), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tick);
}

// A type that cannot be chosen: a dashed grey frame around a question mark.
void drawInvalid(QPainter& p) {
    p.setPen(QPen(QColor(128, 128, 128), 1.2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    QFont font = p.font();
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(128, 128, 128));
    p.drawText(QRectF(2.5, 2.5, 11, 11), Qt::AlignCenter, QStringLiteral("?"));
}

}  // namespace

namespace {

// Returns a null pixmap for an unknown key or a size of zero or less; otherwise a square pixmap
// with a transparent background.
QPixmap drawFeatureIcon(const std::string& key, int size) {
    auto request = parseKey(key);
    if (!request || size <= 0)
        return {};
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the 16-unit grid onto the pixmap: at size 24 every unit becomes 1.5 pixels.
    p.scale(size / 16.0, size / 16.0);
    // An invalid key shows only the question mark, never the chosen tile or check mark.
    if (request->invalid) {
        drawInvalid(p);
        return pixmap;
    }
    // Order matters: the tile goes under the drawing and the check mark over it.
    if (request->chosen)
        drawChosenBackground(p);
    drawKind(p, request->kind);
    if (request->chosen)
        drawCheckMark(p);
    return pixmap;
}

// Every dialog start draws the same few icons: each key and size is drawn once. Pixmaps belong
// to the user-interface thread, as do these caches; they are emptied while the application still
// exists, because a pixmap must not outlive it.
struct IconCaches {
    std::map<std::pair<std::string, int>, QPixmap> pixmaps;
    std::map<std::string, QIcon> icons;
};

// A function-local static, built on first use. The post routine is registered only once, by the
// initializer of the second static.
IconCaches& caches() {
    static IconCaches all;
    static const bool emptiedAtExit = [] {
        qAddPostRoutine([] {
            caches().pixmaps.clear();
            caches().icons.clear();
        });
        return true;
    }();
    (void)emptiedAtExit;
    return all;
}

}  // namespace

// Null results are cached as well, so a bad key is parsed only once per size.
QPixmap FeatureIconPixmap(const std::string& key, int size) {
    auto& drawn = caches().pixmaps;
    auto it = drawn.find({key, size});
    if (it == drawn.end())
        it = drawn.emplace(std::pair{key, size}, drawFeatureIcon(key, size)).first;
    return it->second;
}

// The icon holds the key's pixmaps at 16, 24 and 32 pixels. If any of them is null, the whole icon
// is null.
QIcon FeatureIcon(const std::string& key) {
    auto& icons = caches().icons;
    if (auto it = icons.find(key); it != icons.end())
        return it->second;
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap pixmap = FeatureIconPixmap(key, size);
        if (pixmap.isNull()) {
            icon = QIcon();
            break;
        }
        icon.addPixmap(pixmap);
    }
    // Both good and null icons are cached, so a later call for the same key does no drawing.
    return icons.emplace(key, icon).first->second;
}

}  // namespace quorbel
