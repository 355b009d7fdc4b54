// The reference host's graph library: a deviation chart of the report's selected rows. Each row
// shows its deviation as a bar against its tolerance band (minus to plus tolerance, shaded); a
// deviation outside the band is drawn in red. The rows and their order come from the report
// format the host last received ("FM 0,"), the values from the host's report data table.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "LodraneSource.h"
#include "report/LodraneDraw.h"

namespace {

LodraneDataSource dataSource = nullptr;

// DA index of each row mnemonic of a report format.
int daIndexOf(const QString& mnemonic) {
    static const QStringList names = {"R",  "A",  "A'", "X",  "Y",  "Z",  "DI", "RD", "AN", "AN'",
                                      "DS", "TP", "PE", "PA", "RO", "FM", "I",  "J",  "K",  "MR"};
    static const int da[] = {0, 1, 1, 2, 3, 4, 5, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    int i = names.indexOf(mnemonic);
    return i < 0 ? -1 : da[i];
}

struct Bar {
    QString name;
    double deviation;
    double plus;
    double minus;
    bool out;
};

void drawChart(QPainter& p, const QRect& area, const std::vector<Bar>& bars) {
    p.fillRect(area, Qt::white);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(area.adjusted(0, 0, -1, -1));
    if (bars.empty()) {
        p.drawText(area, Qt::AlignCenter, "-");
        return;
    }
    double scale = 0;
    for (const Bar& b : bars)
        scale = std::max({scale, std::abs(b.deviation), std::abs(b.plus), std::abs(b.minus)});
    if (scale <= 0)
        scale = 1;
    scale *= 1.2;
    const int labelWidth = 40;
    const QRect plot = area.adjusted(labelWidth, 4, -6, -4);
    const int zero = plot.center().x();
    const double unit = plot.width() / (2 * scale);
    const int rowHeight = std::max(6, plot.height() / int(bars.size()));
    QFont font = p.font();
    font.setPixelSize(std::clamp(rowHeight - 4, 7, 12));
    p.setFont(font);
    for (size_t i = 0; i < bars.size(); ++i) {
        const Bar& b = bars[i];
        const int top = plot.top() + int(i) * rowHeight;
        const QRect row(plot.left(), top + 2, plot.width(), rowHeight - 4);
        // Tolerance band: from minus to plus tolerance around zero.
        int left = zero - int(std::round(b.minus * unit));
        int right = zero + int(std::round(b.plus * unit));
        p.fillRect(QRect(QPoint(std::min(left, right), row.top()),
                         QPoint(std::max(left, right), row.bottom())),
                   QColor(200, 230, 200));
        int end = zero + int(std::round(b.deviation * unit));
        QRect bar(QPoint(std::min(zero, end), row.top() + row.height() / 4),
                  QPoint(std::max(zero, end), row.bottom() - row.height() / 4));
        p.fillRect(bar, b.out ? QColor(220, 0, 0) : QColor(40, 90, 200));
        p.setPen(Qt::black);
        p.drawText(QRect(area.left() + 2, top, labelWidth - 4, rowHeight),
                   Qt::AlignRight | Qt::AlignVCenter, b.name);
    }
    p.setPen(QColor(80, 80, 80));
    p.drawLine(zero, plot.top(), zero, plot.bottom());
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void LodraneSetDataSource(LodraneDataSource source) {
    dataSource = source;
}

__attribute__((visibility("default"))) int16_t LodraneDraw(LodraneCanvas* canvas, int32_t, int32_t,
                                                           int32_t dataAddress) {
    if (!canvas || !canvas->pixels || canvas->width <= 0 || canvas->height <= 0)
        return 0;
    QImage image(reinterpret_cast<uchar*>(canvas->pixels), canvas->width, canvas->height,
                 canvas->stride * 4, QImage::Format_ARGB32);
    double values[18 * 6] = {};
    char format[512] = {};
    std::vector<Bar> bars;
    if (dataSource && dataSource(dataAddress, values, format, sizeof format) == 0) {
        QString text = QString::fromLatin1(format);
        QString rows = text.mid(text.indexOf(':') + 1);
        for (const QString& name : rows.split(',', Qt::SkipEmptyParts)) {
            int da = daIndexOf(name);
            if (da < 0)
                continue;
            const double* v = values + da * 6;
            bars.push_back({name, v[4], v[2], v[3], v[5] != 0});
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawChart(painter, image.rect(), bars);
    return 1;
}

}  // extern "C"
