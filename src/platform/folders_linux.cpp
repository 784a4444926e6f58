#include <QFileInfo>
#include <QStorageInfo>

#include "platform/Folders.h"

namespace pictoday {

std::vector<std::string> SystemDrives()
{
    std::vector<MountedVolume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        if (!storage.isValid() || !storage.isReady())
            continue;
        MountedVolume volume;
        // Mount points in the system's bytes, as the folder texts are.
        volume.Root = QFile::encodeName(storage.rootPath()).toStdString();
        volume.Device = storage.device().toStdString();
        volume.Type = storage.fileSystemType().toStdString();
        volume.IsFolder = QFileInfo(storage.rootPath()).isDir();
        volumes.push_back(std::move(volume));
    }
    return SelectDrives(volumes);
}

// The bytes are the names.
std::filesystem::path LibraryPath(const std::string& path)
{
    return path;
}
std::string SystemPath(const std::filesystem::path& path)
{
    return path.string();
}

} // namespace pictoday
