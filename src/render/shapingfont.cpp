#include "shapingfont.h"

#include <QByteArray>
#include <QHash>
#include <hb-ot.h>
#include <hb.h>
#include <list>
#include <mutex>

namespace
{
hb_blob_t* ReferenceTable(hb_face_t*, hb_tag_t tag, void* userData)
{
    const auto* raw = static_cast<const QRawFont*>(userData);
    const char name[5] = {static_cast<char>(tag >> 24), static_cast<char>(tag >> 16),
                          static_cast<char>(tag >> 8), static_cast<char>(tag), 0};
    auto* table = new QByteArray(raw->fontTable(name));
    if (table->isEmpty()) {
        delete table;
        return nullptr;
    }
    return hb_blob_create(table->constData(), static_cast<unsigned>(table->size()),
                          HB_MEMORY_MODE_READONLY, table,
                          [](void* data) { delete static_cast<QByteArray*>(data); });
}

QString CacheKey(const QFont& font)
{
    return font.key() + QString::number(font.letterSpacing());
}

constexpr std::size_t CacheSize = 8;
} // namespace

ShapingFont::ShapingFont(const QFont& font) : raw_(QRawFont::fromFont(font))
{
    // The face reads tables through raw_, which lives as long as this object.
    hb_face_t* face = hb_face_create_for_tables(ReferenceTable, &raw_, nullptr);
    hbFont_ = hb_font_create(face);
    hb_face_destroy(face);
    hb_ot_font_set_funcs(hbFont_);
    const int scale = static_cast<int>(raw_.pixelSize() * 64);
    hb_font_set_scale(hbFont_, scale, scale);
}

ShapingFont::~ShapingFont()
{
    hb_font_destroy(hbFont_);
}

std::shared_ptr<const ShapingFont> ShapingFont::For(const QFont& font)
{
    // Most recently used first. Renders run on one thread, but the lock keeps
    // the cache sound for any caller.
    static std::mutex lock;
    static std::list<std::pair<QString, std::shared_ptr<const ShapingFont>>> cache;
    const QString key = CacheKey(font);
    const std::lock_guard guard(lock);
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        if (it->first == key) {
            cache.splice(cache.begin(), cache, it);
            return cache.front().second;
        }
    }
    cache.emplace_front(key, std::make_shared<const ShapingFont>(font));
    if (cache.size() > CacheSize)
        cache.pop_back();
    return cache.front().second;
}
