// Writes (or, without a value, removes) one value of a settings file through the real store, in a
// process of its own, as another copy of the program would. With --stop-at-replace the process ends
// hard (status 75) at the moment the store's temporary file is to replace the settings file, as a
// crash or a power cut in the middle of a write would: the settings lock and the temporary file stay.
// Usage: settings_helper [--stop-at-replace] SETTINGS-FILE KEY [VALUE]
#include <bolthold/platform/qt/SettingsStore.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int StoppedAtReplace = 75;

// The settings file's path while the process is to stop at its replacement, else empty.
QByteArray stopAt;

using Rename = int (*)(const char*, const char*);

Rename NextRename()
{
    void* symbol = ::dlsym(RTLD_NEXT, "rename");
    Rename next = nullptr;
    static_assert(sizeof(next) == sizeof(symbol));
    std::memcpy(&next, &symbol, sizeof(next));
    return next;
}

} // namespace

// Qt replaces a file it saves with rename(); this program's own definition comes first.
extern "C" __attribute__((visibility("default"))) int rename(const char* from, const char* to) noexcept
{
    if (!stopAt.isEmpty() && to != nullptr && stopAt == to) {
        std::fflush(nullptr);
        std::_Exit(StoppedAtReplace);
    }
    static const Rename next = NextRename();
    return next(from, to);
}

int main(int argc, char** argv)
{
    int first = 1;
    const bool stop = argc > 1 && std::strcmp(argv[1], "--stop-at-replace") == 0;
    if (stop)
        ++first;
    if (argc - first != 2 && argc - first != 3) {
        std::fprintf(stderr, "usage: settings_helper [--stop-at-replace] SETTINGS-FILE KEY [VALUE]\n");
        return 2;
    }
    const QString file = QFileInfo(QFile::decodeName(argv[first])).absoluteFilePath();
    if (stop)
        stopAt = QFile::encodeName(file);
    QSettings settings(file, QSettings::IniFormat);
    bolthold::platform::QtSettingsStore store(settings);
    const std::string key = argv[first + 1];
    const bool done = argc - first == 3 ? store.Write(key, argv[first + 2]) : store.Remove(key);
    if (stop) {
        std::fprintf(stderr, "settings_helper: the write never replaced %s\n", argv[first]);
        return 3;
    }
    return done ? 0 : 1;
}
