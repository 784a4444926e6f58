// GIO only: Qt's keyword macros clash with its headers.
#include <gio/gio.h>
#include <string>

#include "platform/wallpaper/BackEnds.h"

namespace pictoday::wallpaper {

namespace {

struct Layout {
    const char* schema;
    const char* pictureKey;
    bool pictureIsUri;
    const char* darkPictureKey; // only where the schema has it
    const char* optionsKey;
};

template <typename T, void (*Free)(T*)> struct Owned {
    T* p = nullptr;
    Owned() = default;
    explicit Owned(T* raw) : p(raw) {}
    ~Owned()
    {
        if (p)
            Free(p);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    explicit operator bool() const { return p != nullptr; }
};

void FreeChars(gchar* text)
{
    g_free(text);
}
void Unref(GSettings* settings)
{
    g_object_unref(settings);
}

class GSettingsBackEnd final : public BackEnd {
public:
    explicit GSettingsBackEnd(Layout layout) : layout_(layout) {}

    bool Apply(const std::optional<std::string>& path, WallpaperStyle style) override
    {
        // g_settings_new aborts the process on a missing schema; look first.
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        if (!source)
            return false;
        Owned<GSettingsSchema, g_settings_schema_unref> schema(
            g_settings_schema_source_lookup(source, layout_.schema, TRUE));
        if (!schema || !HasStringKey(schema.p, layout_.pictureKey) ||
            !HasStringKey(schema.p, layout_.optionsKey))
            return false;
        const bool hasDark =
            layout_.darkPictureKey && HasStringKey(schema.p, layout_.darkPictureKey);
        Owned<GSettings, Unref> settings(g_settings_new_full(schema.p, nullptr, nullptr));
        if (!settings)
            return false;

        if (!path) {
            g_settings_reset(settings.p, layout_.pictureKey);
            if (hasDark)
                g_settings_reset(settings.p, layout_.darkPictureKey);
            g_settings_reset(settings.p, layout_.optionsKey);
            g_settings_sync();
            return true;
        }

        std::string picture = *path;
        if (layout_.pictureIsUri) {
            Owned<gchar, FreeChars> uri(g_filename_to_uri(path->c_str(), nullptr, nullptr));
            if (!uri)
                return false;
            picture = uri.p;
        } else if (!g_utf8_validate(picture.c_str(), -1, nullptr)) {
            return false; // a GSettings string holds UTF-8 only
        }
        const char* option = style == WallpaperStyle::Tiled ? "wallpaper" : "centered";
        if (!InRange(schema.p, layout_.optionsKey, option) ||
            !InRange(schema.p, layout_.pictureKey, picture.c_str()))
            return false;

        // One change notification for the three keys, not three redraws.
        g_settings_delay(settings.p);
        bool written = g_settings_set_string(settings.p, layout_.pictureKey, picture.c_str());
        if (hasDark)
            written = g_settings_set_string(settings.p, layout_.darkPictureKey, picture.c_str()) &&
                      written;
        written = g_settings_set_string(settings.p, layout_.optionsKey, option) && written;
        g_settings_apply(settings.p);
        g_settings_sync();
        // A backend that refused the write (a locked key, dconf without its
        // service) answers with the old value once synced.
        return written && Reads(settings.p, layout_.pictureKey, picture) &&
               Reads(settings.p, layout_.optionsKey, option);
    }

private:
    static bool HasStringKey(GSettingsSchema* schema, const char* key)
    {
        if (!g_settings_schema_has_key(schema, key))
            return false;
        GSettingsSchemaKey* info = g_settings_schema_get_key(schema, key);
        const bool isString =
            g_variant_type_equal(g_settings_schema_key_get_value_type(info), G_VARIANT_TYPE_STRING);
        g_settings_schema_key_unref(info);
        return isString;
    }

    static bool InRange(GSettingsSchema* schema, const char* key, const char* value)
    {
        GSettingsSchemaKey* info = g_settings_schema_get_key(schema, key);
        GVariant* candidate = g_variant_ref_sink(g_variant_new_string(value));
        const bool ok = g_settings_schema_key_range_check(info, candidate);
        g_variant_unref(candidate);
        g_settings_schema_key_unref(info);
        return ok;
    }

    static bool Reads(GSettings* settings, const char* key, const std::string& expected)
    {
        Owned<gchar, FreeChars> value(g_settings_get_string(settings, key));
        return value && expected == value.p;
    }

    Layout layout_;
};

} // namespace

std::unique_ptr<BackEnd> MakeGnomeBackEnd()
{
    return std::make_unique<GSettingsBackEnd>(Layout{"org.gnome.desktop.background", "picture-uri",
                                                     true, "picture-uri-dark", "picture-options"});
}

std::unique_ptr<BackEnd> MakeCinnamonBackEnd()
{
    return std::make_unique<GSettingsBackEnd>(
        Layout{"org.cinnamon.desktop.background", "picture-uri", true, nullptr, "picture-options"});
}

std::unique_ptr<BackEnd> MakeMateBackEnd()
{
    return std::make_unique<GSettingsBackEnd>(
        Layout{"org.mate.background", "picture-filename", false, nullptr, "picture-options"});
}

} // namespace pictoday::wallpaper
