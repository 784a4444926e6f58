// GIO only: Qt's keyword macros clash with its headers.
#include <dlfcn.h>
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

// GIO and the libraries it pulls in are loaded on the first apply through
// this back end, not at every start: most starts never use it, and loading
// them costs start-up time and private pages for their relocations.
struct Gio {
#define PICTODAY_GIO(name) decltype(&::name) name = nullptr;
// clang-format off
#define PICTODAY_GIO_ALL(X) \
    X(g_free) \
    X(g_object_unref) \
    X(g_settings_schema_source_get_default) \
    X(g_settings_schema_source_lookup) \
    X(g_settings_schema_unref) \
    X(g_settings_new_full) \
    X(g_settings_reset) \
    X(g_settings_sync) \
    X(g_filename_to_uri) \
    X(g_utf8_validate) \
    X(g_settings_delay) \
    X(g_settings_set_string) \
    X(g_settings_apply) \
    X(g_settings_schema_has_key) \
    X(g_settings_schema_get_key) \
    X(g_variant_type_equal) \
    X(g_settings_schema_key_get_value_type) \
    X(g_settings_schema_key_unref) \
    X(g_variant_ref_sink) \
    X(g_variant_new_string) \
    X(g_settings_schema_key_range_check) \
    X(g_variant_unref) \
    X(g_settings_get_string)
    // clang-format on
    PICTODAY_GIO_ALL(PICTODAY_GIO)
#undef PICTODAY_GIO
};

const Gio* LoadGio()
{
    static const Gio* const gio = []() -> const Gio* {
        void* library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static Gio loaded;
        bool complete = true;
#define PICTODAY_GIO(name)                                                                         \
    loaded.name = reinterpret_cast<decltype(loaded.name)>(dlsym(library, #name));                  \
    complete = complete && loaded.name;
        PICTODAY_GIO_ALL(PICTODAY_GIO)
#undef PICTODAY_GIO
        return complete ? &loaded : nullptr; // kept loaded: GIO cannot be unloaded
    }();
    return gio;
}

template <typename T> struct Owned {
    T* p = nullptr;
    void (*free)(T*) = nullptr;
    Owned(T* raw, void (*release)(T*)) : p(raw), free(release) {}
    ~Owned()
    {
        if (p)
            free(p);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    explicit operator bool() const { return p != nullptr; }
};

void FreeChars(gchar* text)
{
    LoadGio()->g_free(text);
}
void Unref(GSettings* settings)
{
    LoadGio()->g_object_unref(settings);
}

class GSettingsBackEnd final : public BackEnd {
public:
    explicit GSettingsBackEnd(Layout layout) : layout_(layout) {}

    bool Apply(const std::optional<std::string>& path, WallpaperStyle style) override
    {
        const Gio* gio = LoadGio();
        if (!gio)
            return false;
        const Gio& g = *gio;
        // g_settings_new aborts the process on a missing schema; look first.
        GSettingsSchemaSource* source = g.g_settings_schema_source_get_default();
        if (!source)
            return false;
        Owned<GSettingsSchema> schema(
            g.g_settings_schema_source_lookup(source, layout_.schema, TRUE),
            g.g_settings_schema_unref);
        if (!schema || !HasStringKey(g, schema.p, layout_.pictureKey) ||
            !HasStringKey(g, schema.p, layout_.optionsKey))
            return false;
        const bool hasDark =
            layout_.darkPictureKey && HasStringKey(g, schema.p, layout_.darkPictureKey);
        Owned<GSettings> settings(g.g_settings_new_full(schema.p, nullptr, nullptr), Unref);
        if (!settings)
            return false;

        if (!path) {
            g.g_settings_reset(settings.p, layout_.pictureKey);
            if (hasDark)
                g.g_settings_reset(settings.p, layout_.darkPictureKey);
            g.g_settings_reset(settings.p, layout_.optionsKey);
            g.g_settings_sync();
            return true;
        }

        std::string picture = *path;
        if (layout_.pictureIsUri) {
            Owned<gchar> uri(g.g_filename_to_uri(path->c_str(), nullptr, nullptr), FreeChars);
            if (!uri)
                return false;
            picture = uri.p;
        } else if (!g.g_utf8_validate(picture.c_str(), -1, nullptr)) {
            return false; // a GSettings string holds UTF-8 only
        }
        const char* option = style == WallpaperStyle::Tiled ? "wallpaper" : "centered";
        if (!InRange(g, schema.p, layout_.optionsKey, option) ||
            !InRange(g, schema.p, layout_.pictureKey, picture.c_str()))
            return false;

        // One change notification for the three keys, not three redraws.
        g.g_settings_delay(settings.p);
        bool written = g.g_settings_set_string(settings.p, layout_.pictureKey, picture.c_str());
        if (hasDark)
            written =
                g.g_settings_set_string(settings.p, layout_.darkPictureKey, picture.c_str()) &&
                written;
        written = g.g_settings_set_string(settings.p, layout_.optionsKey, option) && written;
        g.g_settings_apply(settings.p);
        g.g_settings_sync();
        // A backend that refused the write (a locked key, dconf without its
        // service) answers with the old value once synced.
        return written && Reads(g, settings.p, layout_.pictureKey, picture) &&
               Reads(g, settings.p, layout_.optionsKey, option);
    }

private:
    static bool HasStringKey(const Gio& g, GSettingsSchema* schema, const char* key)
    {
        if (!g.g_settings_schema_has_key(schema, key))
            return false;
        GSettingsSchemaKey* info = g.g_settings_schema_get_key(schema, key);
        const bool isString = g.g_variant_type_equal(g.g_settings_schema_key_get_value_type(info),
                                                     G_VARIANT_TYPE_STRING);
        g.g_settings_schema_key_unref(info);
        return isString;
    }

    static bool InRange(const Gio& g, GSettingsSchema* schema, const char* key, const char* value)
    {
        GSettingsSchemaKey* info = g.g_settings_schema_get_key(schema, key);
        GVariant* candidate = g.g_variant_ref_sink(g.g_variant_new_string(value));
        const bool ok = g.g_settings_schema_key_range_check(info, candidate);
        g.g_variant_unref(candidate);
        g.g_settings_schema_key_unref(info);
        return ok;
    }

    static bool Reads(const Gio& g, GSettings* settings, const char* key,
                      const std::string& expected)
    {
        Owned<gchar> value(g.g_settings_get_string(settings, key), FreeChars);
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
