#include "platform/appkit/text/GlyphShaper.h"

#include <hb-ot.h>
#include <hb.h>

#include <QHash>

#include <memory>

namespace appkit {

namespace {

// HarfBuzz asks for the tables one by one; each is read from the face Qt opened once.
hb_blob_t* referenceTable(hb_face_t*, hb_tag_t tag, void* userData) {
    const auto* font = static_cast<const QRawFont*>(userData);
    const char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
    auto* bytes = new QByteArray(font->fontTable(name));
    if (bytes->isEmpty()) {
        delete bytes;
        return nullptr;
    }
    return hb_blob_create(bytes->constData(), static_cast<unsigned>(bytes->size()),
                          HB_MEMORY_MODE_READONLY, bytes,
                          [](void* data) { delete static_cast<QByteArray*>(data); });
}

struct FaceDeleter {
    void operator()(hb_face_t* face) const { hb_face_destroy(face); }
};
struct FontDeleter {
    void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};

// One HarfBuzz face per font file face, one HarfBuzz font per size of it. A face keeps the
// QRawFont it reads from alive.
struct FaceEntry {
    std::unique_ptr<hb_face_t, FaceDeleter> face;
    QHash<int, std::shared_ptr<hb_font_t>> fonts; // by pixel size in 1/64 pixel
};

QString faceKey(const QRawFont& font) {
    return font.familyName() + QLatin1Char('\n') + font.styleName() + QLatin1Char('\n') +
           QString::number(font.weight()) + QLatin1Char('\n') +
           QString::number(static_cast<int>(font.style()));
}

hb_font_t* harfBuzzFont(const QRawFont& font) {
    static QHash<QString, std::shared_ptr<FaceEntry>> faces;
    const QString key = faceKey(font);
    std::shared_ptr<FaceEntry>& entry = faces[key];
    if (!entry) {
        entry = std::make_shared<FaceEntry>();
        auto* source = new QRawFont(font);
        entry->face.reset(hb_face_create_for_tables(
            referenceTable, source, [](void* data) { delete static_cast<QRawFont*>(data); }));
        hb_face_set_upem(entry->face.get(), static_cast<unsigned>(font.unitsPerEm()));
    }
    const int scale = static_cast<int>(font.pixelSize() * 64.0 + 0.5);
    std::shared_ptr<hb_font_t>& sized = entry->fonts[scale];
    if (!sized) {
        sized.reset(hb_font_create(entry->face.get()), FontDeleter());
        hb_font_set_scale(sized.get(), scale, scale);
    }
    return sized.get();
}

} // namespace

std::vector<ShapedGlyph> shapeRun(const QRawFont& font, const QString& text, int from, int length,
                                  ShapeDirection direction) {
    std::vector<ShapedGlyph> out;
    if (length <= 0 || !font.isValid()) return out;
    hb_font_t* hbFont = harfBuzzFont(font);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const std::uint16_t*>(text.utf16()),
                        static_cast<int>(text.size()), static_cast<unsigned>(from), length);
    const bool vertical = direction == ShapeDirection::TopToBottom;
    hb_direction_t hbDirection = HB_DIRECTION_LTR;
    if (vertical) hbDirection = HB_DIRECTION_TTB;
    if (direction == ShapeDirection::RightToLeft) hbDirection = HB_DIRECTION_RTL;
    hb_buffer_set_direction(buffer, hbDirection);
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    hb_buffer_guess_segment_properties(buffer);
    hb_feature_t features[2];
    unsigned featureCount = 0;
    if (vertical) {
        hb_feature_from_string("vert", -1, &features[featureCount++]);
        hb_feature_from_string("vrt2", -1, &features[featureCount++]);
    }
    hb_shape(hbFont, buffer, features, featureCount);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    out.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph g;
        g.glyph = infos[i].codepoint;
        g.cluster = infos[i].cluster;
        // HarfBuzz counts y upward; the view counts it downward.
        g.offsetX = positions[i].x_offset / 64.0f;
        g.offsetY = -positions[i].y_offset / 64.0f;
        g.advance = vertical ? -positions[i].y_advance / 64.0f : positions[i].x_advance / 64.0f;
        out.push_back(g);
    }
    hb_buffer_destroy(buffer);
    return out;
}

} // namespace appkit
