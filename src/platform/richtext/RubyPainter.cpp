#include "platform/richtext/RubyPainter.h"

#include "platform/richtext/PaintedBlocks.h"
#include "platform/richtext/RichTextProperties.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <numeric>

namespace richtext {

namespace {

// The reading's characters, a surrogate pair as one.
QStringList characters(const QString& text) {
    QStringList out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append(text.mid(i, 2));
            ++i;
        } else {
            out.append(QString(text[i]));
        }
    }
    return out;
}

} // namespace

QFont rubyFont(const QTextCharFormat& base, QPaintDevice* device) {
    QFont font = base.font();
    if (device) font = QFont(font, device);
    static const QRegularExpression hps(QStringLiteral(R"(\\\*\s*hps\s*(\d+))"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = hps.match(base.stringProperty(RubySwitches));
    const double named = m.hasMatch() ? m.captured(1).toDouble() / 2 : 0;
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : 12;
    font.setPointSizeF(std::clamp(named > 0 ? named : size / 2, 1.0, 1638.0));
    return font;
}

bool hasRuby(const QTextBlock& block) {
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().hasProperty(RubyText)) return true;
    return false;
}

double rubyRoomAbove(const QTextBlock& block, const QTextLine& line) {
    const int lineStart = block.position() + line.textStart();
    const int lineEnd = lineStart + line.textLength();
    double room = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() >= lineEnd) break;
        if (fragment.position() + fragment.length() <= lineStart) continue;
        const QTextCharFormat format = fragment.charFormat();
        if (!format.hasProperty(RubyText)) continue;
        room = std::max(room, QFontMetricsF(rubyFont(format)).height());
    }
    return std::ceil(room);
}

QList<double> rubyCharacterPositions(const QTextCharFormat& base, const QList<double>& advances,
                                     double left, double right) {
    const double total = std::accumulate(advances.begin(), advances.end(), 0.0);
    const double width = right - left;
    const QString alignment = base.stringProperty(RubyAlignment);
    double start = left + (width - total) / 2;
    double gap = 0;
    if (alignment == QLatin1String("al")) start = left;
    else if (alignment == QLatin1String("ar")) start = right - total;
    else if (alignment == QLatin1String("ad") && total < width && !advances.isEmpty()) {
        gap = (width - total) / advances.size();
        start = left + gap / 2;
    }
    QList<double> positions;
    positions.reserve(advances.size());
    for (double advance : advances) {
        positions.append(start);
        start += advance + gap;
    }
    return positions;
}

void paintBlockRubies(QPainter& painter, const QTextBlock& block, const QPointF& position,
                      const QPalette& palette) {
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) return;
    const QPointF origin = position + layout->position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        const QString reading = format.stringProperty(RubyText);
        if (reading.isEmpty()) continue;
        const int from = fragment.position() - block.position();
        const int to = from + fragment.length();
        // Over the part of the base on its first line.
        const QTextLine line = layout->lineForTextPosition(from);
        if (!line.isValid()) continue;
        const int end = std::min(to, line.textStart() + line.textLength());
        double left = line.cursorToX(from), right = line.cursorToX(end);
        if (left > right) std::swap(left, right);

        const QFont font = rubyFont(format, painter.device());
        const QFontMetricsF metrics(font);
        QFont baseFont = format.font();
        if (painter.device()) baseFont = QFont(baseFont, painter.device());
        const QFontMetricsF baseMetrics(baseFont);
        const QString base = fragment.text().left(end - from);
        // Just above the base's ink, the reading's lowest ink a hair above it.
        const double baseline = line.y() + line.ascent();
        const double baseTop = baseline + baseMetrics.tightBoundingRect(base).top();
        const double readingBaseline =
            baseTop - std::max(0.0, metrics.tightBoundingRect(reading).bottom()) - metrics.descent() / 4;

        const QStringList chars = characters(reading);
        QList<double> advances;
        advances.reserve(chars.size());
        for (const QString& c : chars) advances.append(metrics.horizontalAdvance(c));
        const QList<double> at = rubyCharacterPositions(format, advances, left, right);

        painter.save();
        QBrush ink = format.foreground();
        if (ink.style() == Qt::NoBrush) ink = palette.text();
        painter.setPen(QPen(ink, 0));
        painter.setFont(font);
        for (qsizetype i = 0; i < chars.size(); ++i)
            painter.drawText(origin + QPointF(at[i], readingBaseline), chars[i]);
        painter.restore();
    }
}

QTextBlock paintRubies(QPainter& painter, const QTextDocument& document, const QRectF& clip,
                       const QPalette& palette, const QTextBlock& from) {
    return forEachPaintedBlock(
        document, clip,
        [&](const QTextBlock& block, const QRectF& rect) {
            if (!hasRuby(block)) return;
            // The block's layout stands at its place in the rectangle.
            paintBlockRubies(painter, block, rect.topLeft() - block.layout()->position(), palette);
        },
        from);
}

} // namespace richtext
