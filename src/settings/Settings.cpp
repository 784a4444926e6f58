#include "settings/Settings.h"

#include "settings/Registry.h"

namespace pictoday {

void WriteClosingSettings(IRegistryStore& store, const ClosingSettings& settings)
{
    TRegistry reg(store);
    // Opened inside the batch, so that a key made for them is kept in the same save.
    TRegistryBatch batch(reg);
    reg.OpenKey(SettingsKey, true);
    reg.WriteInteger("top", settings.top);
    reg.WriteInteger("left", settings.left);
    reg.WriteBool("Run", settings.run);
    reg.WriteString("Ledit", settings.ledit);
    if (settings.ldir)
        reg.WriteString("Ldir", *settings.ldir);
    batch.Commit();
}

} // namespace pictoday
