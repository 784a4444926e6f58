#pragma once
// The registry's value types, the bytes of a DWORD, and the keys and values
// whose meaning a back end knows. The names are the system's own; its
// headers define them as macros, so a back end built on those headers
// includes RegistryStore.h alone.
#include <cstdint>
#include <string>
#include <string_view>

#if defined(HKEY_CURRENT_USER) || defined(REG_SZ)
#error "core/RegistryValues.h defines the registry names itself: do not include <windows.h> with it"
#endif

namespace pictoday {

using RegType = std::uint32_t;

inline constexpr RegType REG_NONE = 0;
inline constexpr RegType REG_SZ = 1;
inline constexpr RegType REG_EXPAND_SZ = 2;
inline constexpr RegType REG_BINARY = 3;
inline constexpr RegType REG_DWORD = 4;

// A DWORD's data: four bytes, least significant first.
inline std::string PackDword(std::uint32_t number)
{
    std::string data(4, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    return data;
}

// As far as the data goes, up to four bytes.
inline std::uint32_t UnpackDword(std::string_view data)
{
    std::uint32_t number = 0;
    for (std::size_t i = 0; i < data.size() && i < 4; ++i)
        number |= std::uint32_t(static_cast<unsigned char>(data[i])) << (8 * i);
    return number;
}

namespace regkey {

// The logon list under HKEY_LOCAL_MACHINE, and the program's value in it.
inline constexpr std::string_view kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kRunValue = "Pictoday";

// The desktop's settings under HKEY_CURRENT_USER; TileWallpaper is "1" for
// a tiled wallpaper.
inline constexpr std::string_view kDesktop = "Control Panel\\Desktop";
inline constexpr std::string_view kTileWallpaper = "TileWallpaper";

} // namespace regkey

} // namespace pictoday
