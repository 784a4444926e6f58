// GIO only: Qt's keyword macros clash with its headers.
#include <dlfcn.h>
#include <gio/gio.h>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/wallpaper/back_end.h"
#include "platform/linux/wallpaper/desktop_wait.h"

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
    X(g_object_ref) \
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

// What shows whether a write was stored: the keys and the values they should
// read back, from settings of its own.
struct Check {
    GSettings* settings = nullptr;
    std::vector<std::pair<const char*, std::string>> expected;
    bool written = true;

    Check() = default;
    Check(Check&& other) noexcept
        : settings(std::exchange(other.settings, nullptr)), expected(std::move(other.expected)),
          written(other.written)
    {
    }
    Check& operator=(Check&&) = delete;
    ~Check()
    {
        if (settings)
            LoadGio()->g_object_unref(settings);
    }
};

class GSettingsBackEnd final : public BackEnd {
public:
    explicit GSettingsBackEnd(Layout layout) : layout_(layout) {}

    void Start(const std::optional<std::string>& path, WallpaperStyle style, Done done) override
    {
        std::optional<Check> check = Write(path, style);
        if (!check) {
            done(Outcome::Failed);
            return;
        }
        // Whether it was stored shows only once the settings service has
        // answered (g_settings_sync), which dconf's may take long to do: waited
        // for on a thread of its own, the outcome handed back to the event loop.
        auto pending = std::make_shared<Done>(std::move(done));
        pending_ = pending;
        auto verify = [check = std::move(*check), weak = std::weak_ptr<Done>(pending)] {
            const Gio& g = *LoadGio();
            g.g_settings_sync();
            bool stored = check.written;
            for (const auto& [key, value] : check.expected)
                stored = stored && Reads(g, check.settings, key, value);
            PostToEventLoop([weak, stored] {
                if (const std::shared_ptr<Done> done = weak.lock())
                    (*done)(stored ? Outcome::Applied : Outcome::Failed);
            });
        };
        try {
            std::thread(std::move(verify)).detach();
        } catch (const std::system_error&) {
            verify();
        }
    }

private:
    // Everything up to the settings service's answer; nothing when the write
    // cannot be made.
    std::optional<Check> Write(const std::optional<std::string>& path, WallpaperStyle style)
    {
        const Gio* gio = LoadGio();
        if (!gio)
            return std::nullopt;
        const Gio& g = *gio;
        // g_settings_new aborts the process on a missing schema; look first.
        GSettingsSchemaSource* source = g.g_settings_schema_source_get_default();
        if (!source)
            return std::nullopt;
        Owned<GSettingsSchema> schema(
            g.g_settings_schema_source_lookup(source, layout_.schema, TRUE),
            g.g_settings_schema_unref);
        if (!schema || !HasStringKey(g, schema.p, layout_.pictureKey) ||
            !HasStringKey(g, schema.p, layout_.optionsKey))
            return std::nullopt;
        const bool hasDark =
            layout_.darkPictureKey && HasStringKey(g, schema.p, layout_.darkPictureKey);
        Check check;
        check.settings = g.g_settings_new_full(schema.p, nullptr, nullptr);
        if (!check.settings)
            return std::nullopt;
        GSettings* settings = check.settings;

        if (!path) {
            g.g_settings_reset(settings, layout_.pictureKey);
            if (hasDark)
                g.g_settings_reset(settings, layout_.darkPictureKey);
            g.g_settings_reset(settings, layout_.optionsKey);
            return check;
        }

        std::string picture = *path;
        if (layout_.pictureIsUri) {
            Owned<gchar> uri(g.g_filename_to_uri(path->c_str(), nullptr, nullptr), FreeChars);
            if (!uri)
                return std::nullopt;
            picture = uri.p;
        } else if (!g.g_utf8_validate(picture.c_str(), -1, nullptr)) {
            return std::nullopt; // a GSettings string holds UTF-8 only
        }
        const char* option = style == WallpaperStyle::Tiled ? "wallpaper" : "centered";
        if (!InRange(g, schema.p, layout_.optionsKey, option) ||
            !InRange(g, schema.p, layout_.pictureKey, picture.c_str()))
            return std::nullopt;

        // One change notification for the three keys, not three redraws.
        g.g_settings_delay(settings);
        bool written = g.g_settings_set_string(settings, layout_.pictureKey, picture.c_str());
        if (hasDark)
            written = g.g_settings_set_string(settings, layout_.darkPictureKey, picture.c_str()) &&
                      written;
        written = g.g_settings_set_string(settings, layout_.optionsKey, option) && written;
        g.g_settings_apply(settings);
        // A backend that refused the write (a locked key, dconf without its
        // service) answers with the old value once synced.
        check.written = written;
        check.expected = {{layout_.pictureKey, picture}, {layout_.optionsKey, option}};
        return check;
    }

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
    std::shared_ptr<Done> pending_; // its outcome is dropped once the back end goes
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
