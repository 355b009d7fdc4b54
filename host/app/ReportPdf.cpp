/*
 * Prints an inspection report into an A4 PDF through QPdfWriter and QPainter.
 * writeInspectionReportPdf sets up a QSaveFile and the writer, then hands each page to one
 * PagePrinter. That printer keeps a running vertical position y_ and draws header, information,
 * table, graph and footer in that order. Sizes are given in millimetres and turned into device
 * units by mm at the writer's fixed resolution, and the file replaces the target only on commit.
 */
#include "ReportPdf.h"

#include <QDateTime>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>

#include "ReportChart.h"
#include "ReportNumberText.h"

namespace quorbel {

namespace {

// The writer is set to this resolution below, and mm converts with the same figure.
constexpr int Resolution = 600;  // dots per inch of the page's coordinates
constexpr double Margin = 18;    // mm, all round
constexpr double HeaderHeight = 16;
constexpr double FooterHeight = 10;
constexpr double InfoLine = 7;
constexpr double TableRow = 7;
constexpr double CharacteristicWidth = 28;
constexpr double MaxColumnWidth = 27;
constexpr double ChartBand = 9;
const QColor Rule(120, 120, 120);
const QColor Grid(175, 175, 175);
const QColor HeadingFill(225, 228, 235);
const QColor OutFill(255, 226, 226);
const QColor OutText(190, 0, 0);
const QColor LabelText(90, 90, 90);

// For example, the 18 mm margin is 18 × 600 / 25.4 ≈ 425 device units.
double mm(double millimetres) {
    return millimetres * Resolution / 25.4;
}

QFont font(double points, bool bold = false) {
    QFont f;
    f.setPointSizeF(points);
    f.setBold(bold);
    // No ligatures where the script does not need them: "fi" stays two letters that a reader
    // of the PDF (search, copy, pdftotext) finds, not one glyph.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// Paints one page after another; y is the top of what comes next, in device units.
class PagePrinter {
  public:
    // Keeps references to the painter, report and words, which must outlive it; the page size is
    // read once from the device.
    PagePrinter(QPainter& painter, const InspectionReport& report, const ReportWords& words,
                QString foot)
        : p_(painter),
          report_(report),
          words_(words),
          foot_(std::move(foot)),
          width_(painter.device()->width()),
          height_(painter.device()->height()) {}

    // y_ restarts at the top margin on each page, while the footer is placed from the bottom edge
    // however far the body reached.
    void print(const ReportPage& page, int number) {
        y_ = mm(Margin);
        header();
        information(page);
        if (page.hasLayout) {
            table(page);
            if (page.layout.graph && !page.lines.empty())
                graph(page);
        }
        footer(number);
    }

  private:
    double left() const { return mm(Margin); }
    double usable() const { return width_ - 2 * mm(Margin); }

    void header() {
        p_.setPen(Qt::black);
        p_.setFont(font(17, true));
        const QRectF band(left(), y_, usable(), mm(HeaderHeight - 4));
        p_.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, text(words_.title));
        p_.setPen(QPen(Rule, mm(0.4)));
        p_.drawLine(QPointF(left(), band.bottom() + mm(1)),
                    QPointF(left() + usable(), band.bottom() + mm(1)));
        y_ += mm(HeaderHeight);
    }

    // Name, type, sequence number and identification as the layout chose them; a page without
    // a layout still says which feature it is.
    void information(const ReportPage& page) {
        const bool all = !page.hasLayout;
        if (all || page.layout.featureName)
            pair(words_.featureName, text(page.featureName), true);
        if (all || page.layout.featureType)
            pair(words_.featureType, text(words_.typeName(page.type)), false);
        // A sequence number of 0 or less is never printed; an identification shows whenever it is
        // non-empty, whatever the layout says.
        if ((all || page.layout.sequenceNumber) && page.sequenceNumber > 0)
            pair(words_.sequenceNumber, QString::number(page.sequenceNumber), false);
        if (!page.identification.empty())
            pair(words_.identification, text(page.identification), false);
        y_ += mm(5);
    }

    // The label goes in a fixed 42 mm column with its value after it, then y_ moves one
    // information line down.
    void pair(const std::string& label, const QString& value, bool emphasised) {
        p_.setFont(font(9.5));
        p_.setPen(LabelText);
        const double labelWidth = mm(42);
        p_.drawText(QRectF(left(), y_, labelWidth, mm(InfoLine)), Qt::AlignLeft | Qt::AlignVCenter,
                    text(label) + ":");
        p_.setFont(font(emphasised ? 13 : 11, emphasised));
        p_.setPen(Qt::black);
        p_.drawText(QRectF(left() + labelWidth, y_, usable() - labelWidth, mm(InfoLine)),
                    Qt::AlignLeft | Qt::AlignVCenter, value);
        y_ += mm(InfoLine);
    }

    void table(const ReportPage& page) {
        const std::vector<int>& columns = page.layout.columns;
        // The columns share what is left after the characteristic column, capped at 27 mm. A4's
        // 210 mm less two margins leaves 174 mm, and 146 mm after the characteristic. Five columns
        // would get 29.2 mm and are capped; eight get 18.25 mm.
        const double columnWidth =
            columns.empty() ? 0
                            : std::min(mm(MaxColumnWidth), (usable() - mm(CharacteristicWidth)) /
                                                               double(columns.size()));
        const double tableWidth = mm(CharacteristicWidth) + columnWidth * double(columns.size());
        if (page.layout.columnHeadings)
            headingRow(columns, columnWidth, tableWidth);
        for (const ReportLine& line : page.lines) valueRow(line, columns, columnWidth, tableWidth);
        y_ += mm(8);
    }

    void headingRow(const std::vector<int>& columns, double columnWidth, double tableWidth) {
        const QRectF row(left(), y_, tableWidth, mm(TableRow));
        p_.fillRect(row, HeadingFill);
        p_.setFont(font(9, true));
        p_.setPen(Qt::black);
        for (size_t i = 0; i < columns.size(); ++i) {
            // A blank column keeps its cell and grid line but gets no title.
            if (columns[i] == BlankReportColumn)
                continue;
            const QRectF cell(left() + mm(CharacteristicWidth) + columnWidth * double(i), y_,
                              columnWidth, mm(TableRow));
            p_.drawText(cell.adjusted(mm(1), 0, -mm(1), 0), Qt::AlignCenter,
                        text(words_.columnTitle(columns[i], report_.limitTolerancing)));
        }
        gridLines(row, columns.size(), columnWidth);
        y_ += mm(TableRow);
    }

    void valueRow(const ReportLine& line, const std::vector<int>& columns, double columnWidth,
                  double tableWidth) {
        const QRectF row(left(), y_, tableWidth, mm(TableRow));
        const bool out = line.outOfTolerance();
        if (out)
            p_.fillRect(row, OutFill);
        p_.setPen(out ? OutText : QColor(Qt::black));
        p_.setFont(font(10, true));
        p_.drawText(QRectF(left() + mm(2), y_, mm(CharacteristicWidth) - mm(3), mm(TableRow)),
                    Qt::AlignLeft | Qt::AlignVCenter, text(line.characteristic));
        p_.setFont(font(10));
        const int decimals = line.angular ? report_.angularDecimals : report_.linearDecimals;
        for (size_t i = 0; i < columns.size(); ++i) {
            // A cell without a value for this line stays empty; numbers use the row's angular or
            // linear decimals.
            const std::optional<double> value = line.cell(columns[i]);
            if (!value)
                continue;
            const QRectF cell(left() + mm(CharacteristicWidth) + columnWidth * double(i), y_,
                              columnWidth, mm(TableRow));
            p_.drawText(cell.adjusted(mm(1), 0, -mm(2), 0), Qt::AlignRight | Qt::AlignVCenter,
                        ReportNumberText(*value, decimals));
        }
        gridLines(row, columns.size(), columnWidth);
        y_ += mm(TableRow);
    }

    void gridLines(const QRectF& row, size_t columns, double columnWidth) {
        p_.setPen(QPen(Grid, mm(0.2)));
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(row);
        // One vertical line at the left edge of each value column; drawRect supplies the right
        // edge.
        for (size_t i = 0; i < columns; ++i) {
            const double x = row.left() + mm(CharacteristicWidth) + columnWidth * double(i);
            p_.drawLine(QPointF(x, row.top()), QPointF(x, row.bottom()));
        }
    }

    void graph(const ReportPage& page) {
        p_.setFont(font(10, true));
        p_.setPen(Qt::black);
        p_.drawText(QRectF(left(), y_, usable(), mm(InfoLine)), Qt::AlignLeft | Qt::AlignVCenter,
                    text(words_.graph));
        y_ += mm(InfoLine + 1);
        // The chart takes 9 mm per row, but no more than the space left above the footer and a 4
        // mm gap.
        const double room = height_ - mm(Margin + FooterHeight + 4) - y_;
        const double height = std::min(room, mm(ChartBand) * double(page.lines.size()));
        p_.setFont(font(9));
        drawDeviationChart(p_, QRectF(left(), y_, usable(), height), page.lines,
                           report_.limitTolerancing, report_.linearDecimals,
                           report_.angularDecimals);
        y_ += height;
    }

    void footer(int number) {
        const double top = height_ - mm(Margin + FooterHeight);
        p_.setPen(QPen(Rule, mm(0.3)));
        p_.drawLine(QPointF(left(), top), QPointF(left() + usable(), top));
        p_.setFont(font(8.5));
        p_.setPen(LabelText);
        const QRectF band(left(), top + mm(1), usable(), mm(FooterHeight - 2));
        p_.drawText(band, Qt::AlignLeft | Qt::AlignVCenter, foot_);
        // The page number is shown as number / total pages.
        p_.drawText(band, Qt::AlignRight | Qt::AlignVCenter,
                    QString("%1 / %2").arg(number).arg(report_.pages.size()));
    }

    QPainter& p_;
    const InspectionReport& report_;
    const ReportWords& words_;
    QString foot_;
    double width_;
    double height_;
    double y_ = 0;
};

}  // namespace

QString writeInspectionReportPdf(const InspectionReport& report, const ReportWords& words,
                                 const QString& path, const QString& source) {
    // Checked before the save file is opened, so an empty report leaves any file at path
    // untouched.
    if (report.pages.empty())
        return "No feature has a report yet: construct a feature and accept its report first.";
    // QSaveFile writes to a temporary file and replaces path only on commit; an early return
    // discards what was written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString("%1 cannot be written: %2").arg(path, file.errorString());
    {
        // The writer and painter live in this block, so the PDF is ended and the writer destroyed
        // before commit.
        QPdfWriter writer(&file);
        writer.setResolution(Resolution);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // With zero page margins the device coordinates start at the paper edge, and PagePrinter
        // applies the margins itself.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(QString::fromStdString(words.title));
        writer.setCreator(source);
        QPainter painter;
        if (!painter.begin(&writer))
            return QString("%1 cannot be written: the PDF cannot be started.").arg(path);
        // The foot carries the source and the time of writing in the locale's short format, the
        // same on every page.
        const QString foot = source + "  \u00b7  " +
                             QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
        PagePrinter printer(painter, report, words, foot);
        for (size_t i = 0; i < report.pages.size(); ++i) {
            // The writer starts with one page open, so a new page is added only before the second
            // and later ones.
            if (i > 0)
                writer.newPage();
            printer.print(report.pages[i], int(i) + 1);
        }
        painter.end();
    }
    if (!file.commit())
        return QString("%1 cannot be written: %2").arg(path, file.errorString());
    return {};
}

}  // namespace quorbel
