#include "platform/runtime/controls/ControlSupport.h"

#include "platform/richtext/FontNameMap.h"
#include "platform/runtime/graphics/Picture.h"
#include "platform/runtime/kernel/DragItem.h"
#include "platform/runtime/kernel/Text.h"

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QKeyEvent>
#include <QScreen>

namespace rt::platform {

namespace {

// The layout's points are the screen's device-independent pixels; a font size in the same points
// is turned into the platform's typographic points at the screen's logical resolution.
qreal pointsPerLayoutPoint() {
    qreal dpi = 96;
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* screen = app->primaryScreen()) dpi = screen->logicalDotsPerInchY();
    return dpi > 0 ? 72.0 / dpi : 0.75;
}

} // namespace

QFont controlFont(const std::string& family, float size, bool bold, bool italic, bool underline) {
    QFont font = QApplication::font();
    if (!family.empty() && !equalsIgnoringCase(family, "System") &&
        !equalsIgnoringCase(family, "SmallSystem"))
        font.setFamily(richtext::FontNameMap::installedFace(QString::fromStdString(family)));
    if (size > 0) font.setPointSizeF(size * pointsPerLayoutPoint());
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

QColor toQColor(const Color& color) {
    return QColor(color.red, color.green, color.blue, color.alpha);
}

Color fromQColor(const QColor& color) {
    return Color::fromRGBA(std::uint8_t(color.red()), std::uint8_t(color.green()),
                           std::uint8_t(color.blue()), std::uint8_t(color.alpha()));
}

Qt::Alignment toQtAlignment(TextAlignment alignment, Qt::Alignment fallback) {
    switch (alignment) {
    case TextAlignment::Left:
        return Qt::AlignLeft;
    case TextAlignment::Center:
        return Qt::AlignHCenter;
    case TextAlignment::Right:
        return Qt::AlignRight;
    case TextAlignment::Default:
        break;
    }
    return fallback;
}

DragAction dragActionOf(Qt::DropAction action) {
    switch (action) {
    case Qt::CopyAction:
        return DragAction::Copy;
    case Qt::MoveAction:
        return DragAction::Move;
    case Qt::LinkAction:
        return DragAction::Link;
    default:
        return DragAction::Default;
    }
}

std::string keyText(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
        return "\r";
    case Qt::Key_Enter:
        return std::string(1, char(3));
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return "\t";
    case Qt::Key_Backspace:
        return std::string(1, char(8));
    case Qt::Key_Delete:
        return std::string(1, char(127));
    case Qt::Key_Escape:
        return std::string(1, char(27));
    case Qt::Key_Left:
        return std::string(1, char(28));
    case Qt::Key_Right:
        return std::string(1, char(29));
    case Qt::Key_Up:
        return std::string(1, char(30));
    case Qt::Key_Down:
        return std::string(1, char(31));
    case Qt::Key_Home:
        return std::string(1, char(1));
    case Qt::Key_End:
        return std::string(1, char(4));
    case Qt::Key_PageUp:
        return std::string(1, char(11));
    case Qt::Key_PageDown:
        return std::string(1, char(12));
    default:
        break;
    }
    return event.text().toStdString();
}

const QImage* imageOf(const Picture* picture) {
    if (!picture) return nullptr;
    const auto* image = static_cast<const QImage*>(picture->platformImage());
    return image && !image->isNull() ? image : nullptr;
}

} // namespace rt::platform
